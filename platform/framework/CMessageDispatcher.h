#pragma once
// The receiver of a window's message events: lives on the window's thread, hands each message to
// the window's CMessageTarget. Owned by that target; deleting it drops the messages still queued.

#include <QObject>

class CMessageTarget;

class CMessageDispatcher : public QObject
{
public:
    explicit CMessageDispatcher(CMessageTarget* pTarget);

    bool event(QEvent* pEvent) override;

private:
    CMessageTarget* m_pTarget;
};
