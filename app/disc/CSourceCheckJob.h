#pragma once
// The check before a burn as a disc job: every new file of the compilation (not on the disc, in
// the flat list's order) must still have its source. Progress names each source as it is looked
// at; the outcome fails with the first missing source as its file, nothing being written.

#include "CDiscJob.h"

class CFileNode;

class CSourceCheckJob : public CDiscJob
{
    Q_OBJECT

public:
    explicit CSourceCheckJob(CFileNode* pCompilation, QObject* pParent = nullptr);
    ~CSourceCheckJob() override;

    // The first new file whose source path does not exist; empty when all do. bCancel stops the
    // walk early (then empty as well). onPath hears each source path looked at.
    static QString FindMissingSource(CFileNode* pRoot, const std::atomic_bool& bCancel,
                                     const std::function<void(const QString&)>& onPath = {});

protected:
    DISC_JOB_RESULT Run(const std::atomic_bool& bCancel) override;

private:
    // The window thread's tree, which the window leaves alone while the check runs.
    CFileNode* m_pCompilation;
};
