#include "FolderCheck.h"

#include "TypedPath.h"
#include "framework/WindowMessages.h"

namespace
{

// Posted by the worker to the check's own message map: wParam the question's generation,
// lParam 1 when the folder exists.
constexpr UINT WM_FOLDER_CHECKED = WM_APP + 1;

} // namespace

CFolderCheck::CFolderCheck(QObject* pParent) : QObject(pParent)
{
    AttachMessages(this);
}

CFolderCheck::~CFolderCheck()
{
    DetachMessages();
    Stop();
}

void CFolderCheck::Check(const QString& strPath, Answer fnAnswer)
{
    if (m_bStopped)
        return;
    ++m_nGeneration;
    m_strPath = strPath;
    m_fnAnswer = std::move(fnAnswer);
    // A stat still running for an earlier question answers first; this one starts after it.
    if (!m_hCheckWorker.IsRunning())
        StartWorker();
}

void CFolderCheck::StartWorker()
{
    const QString strPath = m_strPath;
    const WPARAM nGeneration = m_nGeneration;
    QObject* hWnd = this;
    m_hCheckWorker.Start(
        [strPath, nGeneration, hWnd](const std::atomic_bool&)
        {
            const bool bExists = IsExistingFolder(strPath);
            PostMessage(hWnd, WM_FOLDER_CHECKED, nGeneration, bExists ? 1 : 0);
        });
}

void CFolderCheck::Cancel()
{
    ++m_nGeneration;
    m_fnAnswer = nullptr;
}

void CFolderCheck::Stop()
{
    m_bStopped = true;
    Cancel();
    m_hCheckWorker.Stop();
}

LRESULT CFolderCheck::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_FOLDER_CHECKED)
        return CMessageTarget::WindowProc(message, wParam, lParam);
    if (m_bStopped || !m_fnAnswer)
        return 0;
    if (wParam != m_nGeneration)
    {
        // The answer to an earlier question: the worker posts as its last step, so it has
        // ended (or is about to); the latest question gets its own stat.
        m_hCheckWorker.Wait();
        StartWorker();
        return 0;
    }
    // Cleared before the call: the answer may ask the next question.
    const Answer fnAnswer = std::move(m_fnAnswer);
    m_fnAnswer = nullptr;
    fnAnswer(lParam != 0);
    return 0;
}
