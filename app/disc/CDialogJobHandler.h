#pragma once
// The disc commands' questions answered by the program's dialogs, over pParent: the sources
// check, the insert-disc dialog, the erase question and the erase, the disc name, the cancel
// question, the job's progress dialog and the burn's note.

#include "CDiscJobHandler.h"

#include <functional>

class QWidget;

class CDialogJobHandler : public CDiscJobHandler
{
public:
    // The window's own conflict question for the restore (AskRestoreConflict's arguments).
    using RestoreAsker = std::function<RestoreConflict(const QString& strLocalPath,
                                                       const QString& strDiscPath, bool* pbForAll)>;

    explicit CDialogJobHandler(QWidget* pParent, RestoreAsker askRestore = {})
        : m_pParent(pParent), m_askRestore(std::move(askRestore))
    {
    }

    bool CheckSources(CFileNode* pCompilation) override;
    void InsertDisc(brenix::BX_DEVICE_TYPE writer, InsertDiscMode nMode) override;
    bool ConfirmEraseFirst() override;
    bool EraseDisc(brenix::BX_DEVICE_TYPE writer) override;
    bool ConfirmBurnWithoutRecovery() override;
    bool AskDiscName(QString& strName) override;
    // Asked over the open progress dialog.
    bool ConfirmCancel(UINT nQuestion) override;
    // The window's question; without one nothing that exists is written over (Skip).
    RestoreConflict AskRestoreConflict(const QString& strLocalPath, const QString& strDiscPath,
                                       bool* pbForAll) override;
    // A burn in the burn progress dialog, a check and a restore in theirs; any other job runs
    // with the thread's messages going on.
    void WatchJob(CDiscJob& job) override;
    void ShowBurnOutcome(brenix::BX_DEVICE_TYPE writer, int nOutcome,
                         const QString& strDetail) override;

private:
    QWidget* m_pParent;
    RestoreAsker m_askRestore;
};
