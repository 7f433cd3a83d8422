#pragma once
// The conflict dialog (template 141): a file burned to the disc before (mode 1: Import, Skip,
// Cancel) or a name that the target folder already has (mode 2: Replace, Duplicate, Skip,
// Cancel), with both files' pictures, names, folders, sizes and dates, and "Apply to all." when
// the caller permits it. Its answer is CCompilationAdder's (CONFLICT_*).

#include "CCompilationAdder.h"
#include "os/WinTypes.h"

#include "CSkinDialog.h"

#include <QImage>

#include <map>
#include <memory>

class CCheckBoxEx;
class CFileNode;
class CPngButtonWord;
class QLabel;

class CFileConflictDlg : public CSkinDialog
{
    Q_OBJECT

public:
    enum
    {
        IDD = 141
    };

    // strDrive: the writer's drive name, for the folder of an entry not yet on the disc.
    CFileConflictDlg(QWidget* pParent, CFileNode* pNew, CFileNode* pExisting, int nMode,
                     bool bAllowAll, const QString& strDrive);
    ~CFileConflictDlg() override;

    // Runs the dialog; the answer and the check box state.
    CONFLICT_ANSWER Ask();
    // The existing entry is a local file that the disc's file would overwrite (restoring from
    // a disc): the sides are titled for that, and its folder is where the file lies. Before Ask.
    void SetLocalTarget() { m_bLocalTarget = true; }

    int GetAnswer() const { return m_nAnswer; }
    CPngButtonWord* GetButton(UINT nId) const;
    CCheckBoxEx* GetApplyToAll() const { return m_pApplyAll; }
    QLabel* GetText(UINT nId) const;
    // Where the two pictures and the icon are drawn (empty children the skin moves with the rest).
    QWidget* GetNewPicturePlace() const { return m_pNewPlace; }
    QWidget* GetOldPicturePlace() const { return m_pOldPlace; }
    QWidget* GetIconPlace() const { return m_pIconPlace; }

    // The texts of an entry: its folder as the dialog shows it, "%d KB" and "%d/%2d/%2d".
    static QString FolderText(CFileNode* pEntry, const QString& strDrive, bool bNewSide);
    // A folder of the writer's disc ("NAME:/A/B") as shown: "/A/B (NAME)"; others as they are.
    static QString DiscFolderText(const QString& strFolder, const QString& strDrive);
    static QString SizeText(ULONGLONG nBytes);
    static QString DateText(const FILETIME& ftLastWrite);

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    void reject() override;

private:
    void Answer(int nAnswer, bool bOk);
    void LayOutButtons();
    // The entry's picture for a screen of dRatio device pixels per logical pixel.
    QImage Picture(CFileNode* pEntry, qreal dRatio) const;

    CFileNode* m_pNew;
    CFileNode* m_pExisting;
    int m_nMode;
    bool m_bAllowAll;
    bool m_bLocalTarget = false;
    QString m_strDrive;
    int m_nAnswer = CONFLICT_NONE;
    std::unique_ptr<QImage> m_pIcon;
    QImage m_imgNew;
    QImage m_imgExisting;
    // Children of the dialog, which owns them.
    std::map<UINT, QLabel*> m_texts;
    std::map<UINT, CPngButtonWord*> m_buttons;
    CCheckBoxEx* m_pApplyAll;
    QWidget* m_pNewPlace;
    QWidget* m_pOldPlace;
    QWidget* m_pIconPlace;
};
