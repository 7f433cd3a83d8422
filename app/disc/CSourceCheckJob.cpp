#include "CSourceCheckJob.h"

#include "media/CFileNode.h"
#include "media/CollectFiles.h"

#include <QFileInfo>

CSourceCheckJob::CSourceCheckJob(CFileNode* pCompilation, QObject* pParent)
    : CDiscJob(pParent), m_pCompilation(pCompilation)
{
}

CSourceCheckJob::~CSourceCheckJob()
{
    Shutdown();
}

QString CSourceCheckJob::FindMissingSource(CFileNode* pRoot, const std::atomic_bool& bCancel,
                                           const std::function<void(const QString&)>& onPath)
{
    NodeList<CFileNode> nodes;
    CollectFiles(pRoot, nodes);
    QString strMissing;
    while (CFileNode* pNode = nodes.RemoveHead())
    {
        if (!strMissing.isEmpty() || bCancel || pNode->IsDirectory() || pNode->IsOnDisc())
            continue;
        const QString strPath = pNode->GetSourcePath();
        if (onPath)
            onPath(strPath);
        if (!QFileInfo::exists(strPath))
            strMissing = strPath;
    }
    return strMissing;
}

DISC_JOB_RESULT CSourceCheckJob::Run(const std::atomic_bool& bCancel)
{
    DISC_JOB_RESULT result;
    result.strFailedFile = FindMissingSource(m_pCompilation, bCancel,
                                             [this](const QString& strPath)
                                             {
                                                 DISC_JOB_PROGRESS progress;
                                                 progress.nPhase = DiscJobPhase::SourceCheck;
                                                 progress.strFile = strPath;
                                                 ReportProgress(progress);
                                             });
    if (!result.strFailedFile.isEmpty())
        result.nOutcome = DiscJobOutcome::Failed;
    else
        result.nOutcome = bCancel ? DiscJobOutcome::Cancelled : DiscJobOutcome::Succeeded;
    return result;
}
