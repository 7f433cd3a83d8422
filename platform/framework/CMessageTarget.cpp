/*
 * Ties a window to WindowProc through a dispatcher that the target owns and lists in
 * CMessageRegistry. The order of steps matters: the dispatcher moves to the window's thread before
 * it is registered, and leaves the registry before it is deleted.
 */
#include "CMessageTarget.h"

#include "CMessageDispatcher.h"
#include "CMessageRegistry.h"
#include "WindowMessages.h"

#include <QObject>

CMessageTarget::CMessageTarget() = default;

CMessageTarget::~CMessageTarget()
{
    DetachMessages();
}

void CMessageTarget::AttachMessages(QObject* hWnd)
{
    DetachMessages();
    if (!hWnd)
        return;
    auto pDispatcher = std::make_unique<CMessageDispatcher>(this);
    pDispatcher->moveToThread(hWnd->thread());
    CMessageTarget* pPrevious = CMessageRegistry::Add(hWnd, {this, pDispatcher.get()});
    if (pPrevious && pPrevious != this)
    {
        // The window had another map: that one no longer receives anything.
        pPrevious->m_hWnd = nullptr;
        pPrevious->m_pDispatcher.reset();
    }
    m_hWnd = hWnd;
    m_pDispatcher = std::move(pDispatcher);
}

void CMessageTarget::DetachMessages()
{
    if (m_hWnd)
        CMessageRegistry::Remove(m_hWnd, this);
    m_hWnd = nullptr;
    // Deleting the dispatcher drops its queued messages; their senders are answered 0.
    m_pDispatcher.reset();
}

LRESULT CMessageTarget::WindowProc(UINT message, WPARAM wParam, LPARAM)
{
    // A wParam of 0x00010064 gives nID 100 and nCode 1. OnCommand's result is not passed on: the
    // answer is 0 either way.
    if (message == WM_COMMAND)
        OnCommand(LOWORD(wParam), HIWORD(wParam));
    return 0;
}

BOOL CMessageTarget::OnCommand(UINT, UINT)
{
    return FALSE;
}
