#pragma once
// The restore's progress (template 181): copies the chosen entries from the disc in the writer
// into a local folder on the worker, with the file being read, progress, time and Cancel, and
// closes itself when done. An existing file is put to the user through the asker (the conflict
// dialog on the window thread). What the restore came to is the caller's note: NoteText.

#include "CDiscReadDlg.h"
#include "DiscRestore.h"
#include "brenix/BrenixTypes.h"

#include <memory>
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

    // bStart false shows the dialog without reading (the gallery's picture).
    CRestoreDlg(brenix::BX_DEVICE_TYPE dev, std::vector<RESTORE_ITEM> items,
                const QString& strTargetFolder, CDiscRestore::Asker ask, QWidget* pParent = nullptr,
                bool bStart = true);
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
    void OnWorkDone(int nResult) override;
    void OnCurrentPath(const QString& strPath) override;

private:
    brenix::BX_DEVICE_TYPE m_dev;
    std::vector<RESTORE_ITEM> m_items;
    QString m_strTarget;
    CDiscRestore::Asker m_ask;
    bool m_bStart;
    // Used by the worker while it runs; read by the window once it ended.
    std::unique_ptr<CDiscRestore> m_pRestore;
    int m_nResult = 0;
    std::vector<RESTORE_FILE_RESULT> m_results;
    QLabel* m_pFile;
};
