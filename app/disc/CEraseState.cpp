#include "CEraseState.h"

void CEraseState::OnBegun(int nResult)
{
    m_nState = nResult == 0 ? ERASE_STARTING : ERASE_FAILED;
}

CEraseState::ACTION CEraseState::OnStarted(int nResult)
{
    ACTION action;
    if (m_bClosed)
        return action;
    m_bFailed = false;
    if (nResult == 0)
    {
        m_nState = ERASE_RUNNING;
        action.bKeepAwake = true;
        return action;
    }
    m_nState = ERASE_STALLED;
    action.bStopTicker = true;
    Fail(action);
    return action;
}

CEraseState::ACTION CEraseState::OnFinished(int nResult, bool bNotBlank)
{
    ACTION action;
    if (m_bClosed)
        return action;
    if (nResult != 0)
        m_bFailed = true;
    action.bStopTicker = true;
    action.bAllowSleep = true;
    if (m_bBlankCheck && bNotBlank)
        m_bFailed = true;
    action.bFinishDisplay = true;
    if (m_bFailed)
    {
        Fail(action);
        m_nState = ERASE_FAILED;
        Close(action, IDCANCEL);
    }
    else
    {
        m_nState = ERASE_SUCCEEDED;
        Close(action, IDOK);
    }
    return action;
}

CEraseState::ACTION CEraseState::OnTimedOut()
{
    ACTION action;
    if (m_bClosed || m_bFailed)
        return action;
    action.bStopTicker = true;
    action.bAllowSleep = m_nState == ERASE_RUNNING;
    Fail(action);
    m_nState = ERASE_FAILED;
    Close(action, IDCANCEL);
    return action;
}

void CEraseState::Fail(ACTION& action)
{
    m_bFailed = true;
    action.bShowFailed = !m_bFailureShown;
    m_bFailureShown = true;
}

void CEraseState::Close(ACTION& action, int nResult)
{
    action.nClose = nResult;
    m_bClosed = true;
}
