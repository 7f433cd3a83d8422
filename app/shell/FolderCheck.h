#pragma once
// Whether a place the source pane is about to open is an existing folder, asked off the window
// thread: a stat can block for a long time on a network mount that went away. The answer comes
// back on the window thread as a posted message. Only the latest question is answered; one asked
// while an earlier stat still runs waits for that worker to end, never the window.

#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"

#include <QObject>
#include <QString>

#include <functional>

class CFolderCheck : public QObject, public CMessageTarget
{
public:
    using Answer = std::function<void(bool bExists)>;

    explicit CFolderCheck(QObject* pParent = nullptr);
    // Stop().
    ~CFolderCheck() override;

    // Asks whether strPath is an existing folder (links followed); fnAnswer runs on this
    // object's thread with the answer unless Check, Cancel or Stop is called before it arrives.
    void Check(const QString& strPath, Answer fnAnswer);
    // Drops the question waiting for its answer, if any; a running stat ends on its own.
    void Cancel();
    // A question waits for its answer.
    bool IsChecking() const { return static_cast<bool>(m_fnAnswer); }
    // Ends for good: no more answers; waits for a running stat (pumping messages).
    void Stop();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void StartWorker();

    CWorkerThread m_hCheckWorker;
    QString m_strPath;
    Answer m_fnAnswer;
    // Counts questions, so that the answer to an earlier one is recognised and dropped.
    WPARAM m_nGeneration = 0;
    bool m_bStopped = false;
};
