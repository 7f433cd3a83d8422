#include "controls/LoadingDlg.h"

#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "framework/WindowMessages.h"
#include "framework/WindowTimers.h"

#include <QPainter>

LoadingDlg::LoadingDlg() : QWidget(nullptr), m_pFrame(std::make_unique<QImage>())
{
    AttachMessages(this);
}

LoadingDlg::~LoadingDlg()
{
    DetachMessages();
}

LoadingDlg* LoadingDlg::CreateWnd(QWidget* pOwner)
{
    auto* pDlg = new LoadingDlg;
    pDlg->setParent(pOwner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    pDlg->setAttribute(Qt::WA_TranslucentBackground);
    pDlg->setAttribute(Qt::WA_ShowWithoutActivating);
    pDlg->setWindowTitle(QStringLiteral("Lumarch LoadingWnd"));
    const QSize sz = SkinImageSize(LoadSkinImage(SkinPath(SkinLoadingFrameName(1))));
    pDlg->m_nWidth = sz.width();
    pDlg->m_nHeight = sz.height();
    pDlg->resize(pDlg->m_nWidth, pDlg->m_nHeight);
    pDlg->hide();
    return pDlg;
}

void LoadingDlg::Start()
{
    if (m_bStopped)
        return;
    m_nFrame = 1;
    CenterOnOwner();
    // Loads a frame before the window shows, so it does not appear with an old or empty image.
    NextFrame();
    SetTimer(this, s_nFrameTimer, s_nFramePeriod);
    show();
    raise();
}

void LoadingDlg::Stop()
{
    m_bStopped = 1;
    // Both timers go, since Stop may come during the delay or during the animation.
    KillTimer(this, s_nDelayTimer);
    KillTimer(this, s_nFrameTimer);
    hide();
}

void LoadingDlg::StartDelayed(UINT nDelay)
{
    m_bStopped = 0;
    SetTimer(this, s_nDelayTimer, nDelay);
}

void LoadingDlg::CenterOnOwner()
{
    const QWidget* pOwner = parentWidget();
    if (!pOwner)
        return;
    const QRect rcOwner = pOwner->frameGeometry();
    move(rcOwner.center() - QPoint(width() / 2, height() / 2));
}

LRESULT LoadingDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == s_nFrameTimer)
    {
        NextFrame();
        return 0;
    }
    if (message == WM_TIMER && wParam == s_nDelayTimer)
    {
        // The delay must fire once, so its timer is ended on the first tick.
        KillTimer(this, s_nDelayTimer);
        Start();
        return 0;
    }
    return CMessageTarget::WindowProc(message, wParam, lParam);
}

void LoadingDlg::NextFrame()
{
    int n = m_nFrame % 9;
    if (n == 0)
        n = 1;
    m_nFrame = n + 1;
    auto pFrame = std::make_unique<QImage>(LoadSkinImage(SkinPath(SkinLoadingFrameName(n))));
    if (pFrame->isNull())
    {
        // A missing frame ends the round: the next one is 2.
        pFrame = std::make_unique<QImage>(LoadSkinImage(SkinPath(SkinLoadingFrameName(1))));
        m_nFrame = 2;
    }
    m_pFrame = std::move(pFrame);
    if (!m_bStopped)
        update();
}

void LoadingDlg::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    // Source mode overwrites the pixels with transparency; blending a transparent colour over them
    // would change nothing.
    dc.setCompositionMode(QPainter::CompositionMode_Source);
    dc.fillRect(rect(), Qt::transparent);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The layered window's constant alpha of 254.
    dc.setOpacity(254.0 / 255.0);
    if (!m_pFrame->isNull())
        dc.drawImage(rect(), *m_pFrame);
}
