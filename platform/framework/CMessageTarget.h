#pragma once
// A window's message map: the one handler for every message posted or sent to the window, and
// the routing of WM_COMMAND to OnCommand. A window class derives from its Qt base and from
// CMessageTarget, and attaches itself:
//
//     class CMyDlg : public QDialog, public CMessageTarget
//     {
//         CMyDlg() { AttachMessages(this); }
//         ~CMyDlg() override { DetachMessages(); ... }
//         LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
//     };
//
// Messages are handled on the window's thread, also while it waits in a nested loop (a modal
// dialog, CWorkerThread::Stop). A window that stops workers in its destructor detaches first, so
// that no message reaches it half destroyed.

#include "FrameworkExport.h"
#include "os/WinTypes.h"

#include <memory>

class CMessageDispatcher;
class QObject;

class LUMARCH_FRAMEWORK_EXPORT CMessageTarget
{
public:
    CMessageTarget();
    // Detaches.
    virtual ~CMessageTarget();
    CMessageTarget(const CMessageTarget&) = delete;
    CMessageTarget& operator=(const CMessageTarget&) = delete;

    // Makes this the message map of hWnd: from now on PostMessage and SendMessage to hWnd arrive
    // in WindowProc on hWnd's thread. Call on that thread. A window has one message map: attaching
    // another to the same window replaces it, and attaching this one elsewhere detaches it first.
    void AttachMessages(QObject* hWnd);
    // Stops receiving; messages still queued are dropped and waiting senders get 0.
    void DetachMessages();
    QObject* GetMessageWindow() const { return m_hWnd; }

    // The message map. The default routes WM_COMMAND to OnCommand and answers 0.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: nID is the control or menu id, nCode the notification (BN_CLICKED, 0 for menus).
    // TRUE when the command was handled.
    virtual BOOL OnCommand(UINT nID, UINT nCode);

private:
    QObject* m_hWnd = nullptr;
    std::unique_ptr<CMessageDispatcher> m_pDispatcher;
};
