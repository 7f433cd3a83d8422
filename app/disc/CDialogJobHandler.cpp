#include "CDialogJobHandler.h"

#include "CBurnJob.h"
#include "CBurnNote.h"
#include "CBurnProgress.h"
#include "CDiscCheckDlg.h"
#include "CDiscCheckJob.h"
#include "CDiscLabel.h"
#include "CDlgValidate.h"
#include "CEraseDlg.h"
#include "CInsertDisc.h"
#include "CRestoreDlg.h"
#include "CRestoreJob.h"
#include "DiscRestore.h"
#include "controls/CMsgDlg.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QEventLoop>

bool CDialogJobHandler::CheckSources(CFileNode* pCompilation)
{
    CSourceCheckJob job(pCompilation);
    CDlgValidate check(job, m_pParent);
    return check.DoModal() == IDOK;
}

void CDialogJobHandler::InsertDisc(brenix::BX_DEVICE_TYPE writer, InsertDiscMode nMode)
{
    CInsertDisc dlg(writer, nMode, m_pParent);
    dlg.DoModal();
}

bool CDialogJobHandler::ConfirmEraseFirst()
{
    return CMsgDlg::ShowMessage(IDS_CONFIRM_ERASE, CMsgDlg::BUTTONS_YES_NO, CMsgDlg::ICON_QUESTION,
                                m_pParent) == IDYES;
}

bool CDialogJobHandler::ConfirmBurnWithoutRecovery()
{
    return CMsgDlg::ShowMessage(IDS_BURN_WITHOUT_RECOVERY, CMsgDlg::BUTTONS_YES_NO,
                                CMsgDlg::ICON_QUESTION, m_pParent) == IDYES;
}

bool CDialogJobHandler::EraseDisc(brenix::BX_DEVICE_TYPE writer)
{
    return CEraseDlg::Erase(writer, m_pParent) == IDOK;
}

bool CDialogJobHandler::AskDiscName(QString& strName)
{
    CDiscLabel label(strName, m_pParent);
    if (label.DoModal() != IDOK)
        return false;
    strName = label.GetName();
    return true;
}

bool CDialogJobHandler::ConfirmCancel(UINT nQuestion)
{
    QWidget* pOver = QApplication::activeModalWidget();
    return CBurnProgress::AskCancel(nQuestion, pOver ? pOver : m_pParent);
}

RestoreConflict CDialogJobHandler::AskRestoreConflict(const QString& strLocalPath,
                                                      const QString& strDiscPath, bool* pbForAll)
{
    if (m_askRestore)
        return m_askRestore(strLocalPath, strDiscPath, pbForAll);
    return RestoreConflict::Skip;
}

void CDialogJobHandler::WatchJob(CDiscJob& job)
{
    if (auto* pBurn = qobject_cast<CBurnJob*>(&job))
    {
        CBurnProgress progress(pBurn, this, m_pParent);
        if (job.Start())
            progress.DoModal();
        return;
    }
    // Their dialogs start the job and stay until it has ended (the check's until it is closed).
    if (auto* pCheck = qobject_cast<CDiscCheckJob*>(&job))
    {
        CDiscCheckDlg dlg(*pCheck, m_pParent);
        dlg.DoModal();
        return;
    }
    if (auto* pRestore = qobject_cast<CRestoreJob*>(&job))
    {
        CRestoreDlg dlg(*pRestore, m_pParent);
        dlg.DoModal();
        return;
    }
    QEventLoop loop;
    QObject::connect(&job, &CDiscJob::finished, &loop, &QEventLoop::quit);
    if (job.Start())
        loop.exec();
}

void CDialogJobHandler::ShowBurnOutcome(brenix::BX_DEVICE_TYPE writer, int nOutcome,
                                        const QString& strDetail)
{
    CBurnNote note(writer, nOutcome, strDetail, m_pParent);
    note.DoModal();
}
