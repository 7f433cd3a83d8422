#pragma once
// The restore's progress (template 181): shows a restore job (CRestoreJob) copying the chosen
// entries from the disc into a local folder, with the file being read, progress, time and
// Cancel, and closes itself when the job has ended. What the restore came to is the caller's
// note: NoteText.

#include "CDiscReadDlg.h"
#include "CRestoreJob.h"
#include "DiscRestore.h"

#include <vector>

class QLabel;

class CRestoreDlg : public CDiscReadDlg
{
    Q_OBJECT

public:
    enum
    {
        IDD = 181
    };
    // The lines of a note before "... and %d more files.".
    static constexpr int s_nNoteFiles = 12;

    // job outlives the dialog; bStart false shows the dialog without starting it (the gallery's
    // picture).
    explicit CRestoreDlg(CRestoreJob& job, QWidget* pParent = nullptr, bool bStart = true);
    ~CRestoreDlg() override;

    int GetRunResult() const { return m_nResult; }
    const std::vector<RESTORE_FILE_RESULT>& GetResults() const { return m_results; }
    QLabel* GetFileLabel() const { return m_pFile; }
    // The file being read, shortened in the middle to fit.
    void ShowFile(const QString& strPath);

    // The note after a restore that ended with nResult: how many files came back and were
    // skipped, then each file that did not come back whole, by name, with the bytes lost (those
    // zero-filled and those left out past the disc's end) or the room it lacked.
    static QString NoteText(int nResult, const std::vector<RESTORE_FILE_RESULT>& results);
    // Every file came back whole (or was skipped on request).
    static bool AllWhole(int nResult, const std::vector<RESTORE_FILE_RESULT>& results);
    // An amount of bytes as the note gives it: "512 B", "12.0 KB", "3.4 MB", "4.0 GB".
    static QString BytesText(ULONGLONG nBytes);

protected:
    BOOL OnInitDialog() override;
    void OnWorkDone(const DISC_JOB_RESULT& result) override;
    void OnCurrentPath(const QString& strPath) override;

private:
    CRestoreJob& m_job;
    int m_nResult = 0;
    std::vector<RESTORE_FILE_RESULT> m_results;
    QLabel* m_pFile;
};
