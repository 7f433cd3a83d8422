#include "CSkinDialog.h"

#include "GlazeryColor.h"
#include "WindowPlacement.h"
#include "private/GdiFont.h"
#include "private/GlazeryResources.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <tuple>

namespace
{

bool IsKeyPixel(QRgb px)
{
    return qRed(px) == 255 && qBlue(px) == 255 && qGreen(px) <= 16;
}

CPoint ToCPoint(const QPointF& pt)
{
    const QPoint p = pt.toPoint();
    return {p.x(), p.y()};
}

// The region of one corner bitmap placed at rcCorner: the corner's pixels outside its opaque part.
QRegion CornerCut(const QImage& bmp, const CRect& rcCorner)
{
    // The opaque region lies inside the corner rectangle, so the exclusive or works as a
    // subtraction: a 4 x 4 corner with 13 opaque pixels leaves the 3 pixels to cut away.
    const QRegion rgnCorner(rcCorner.ToQRect());
    const QRegion rgnOpaque =
        CSkinDialog::RegionFromBitmap(bmp).translated(rcCorner.left, rcCorner.top);
    return rgnCorner.xored(rgnOpaque);
}

} // namespace

bool CRectLess::operator()(const CRect& a, const CRect& b) const
{
    // Comparing all four sides gives the strict ordering std::map needs. Two rectangles are the
    // same key only if every side matches, so overlapping pieces can coexist.
    return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
}

CSkinDialog::CSkinDialog() : QDialog(nullptr)
{
    glazery::KeepScreenPosition(this);
}

CSkinDialog::CSkinDialog(UINT nIDTemplate, QWidget* pParent)
    : QDialog(pParent), m_nIDTemplate(nIDTemplate)
{
    glazery::KeepScreenPosition(this);
}

CSkinDialog::~CSkinDialog() = default;

void CSkinDialog::setVisible(bool bVisible)
{
    // Waiting for the first show lets constructors and callers settle size, flags and children,
    // and lets the virtual OnInitDialog reach the derived class. The flag is set before the call
    // so that a show triggered from inside it does not start the setup again.
    if (bVisible && !m_bInitialized)
    {
        m_bInitialized = true;
        ensurePolished();
        // An explicit size is respected; otherwise the dialog takes its size hint, after polishing
        // has applied the style that affects it. The size must be final here, since the frame
        // rectangles and mask are computed from it.
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        OnInitDialog();
    }
    QDialog::setVisible(bVisible);
}

BOOL CSkinDialog::OnInitDialog()
{
    m_brBack = QBrush(QColor(240, 240, 240));
    m_clrLine = RGB(154, 154, 154);
    // The pen copies the colour, so changing m_clrLine later has no effect on borders or dividers
    // unless the pen is rebuilt.
    m_penLine = QPen(QColorFromRef(m_clrLine), 1, Qt::SolidLine);
    QPalette palDialog = palette();
    palDialog.setBrush(QPalette::Window, m_brBack);
    setPalette(palDialog);

    // InitBitmaps reads the window flags that SetStyle leaves, and both LoadFrame and SetSkinRgn
    // need the bitmap sizes it loads.
    SetStyle();
    InitBitmaps();
    LoadFrame();
    SetSkinRgn();

    // The template's layout does not know the caption band and border: move every child below it.
    const QPoint ptShift(3, m_rcTopLeft.Height() - 6);
    // Direct children are enough, as deeper ones move with their parents. The list is reused for
    // colouring below, so a control created after this point is neither shifted nor coloured here.
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* pChild : children)
    {
        // A child that is a window is positioned in screen coordinates and must not be shifted.
        // With a 30-pixel corner bitmap, an ordinary child at (10, 10) moves to (13, 34).
        if (!pChild->isWindow())
            pChild->move(pChild->pos() + ptShift);
    }

    CenterWindow();

    m_shadow.Create(this);
    m_shadow.SetSize(5);
    m_shadow.SetSharpness(6);
    m_shadow.SetDarkness(45);
    m_shadow.SetPosition(0, 0);
    m_shadow.SetColor(RGB(0, 0, 0));

    // No Windows version here, so never the major version 5 look ("Tahoma", 17).
    m_fontTitle = glazery::CellHeightFont(QStringLiteral("Segoe UI"), 19);

    // Without tracking, move events arrive only while a button is held and the close button would
    // not show its hover image.
    setMouseTracking(true);
    for (QWidget* pChild : children)
    {
        if (pChild->isWindow())
            continue;
        QPalette pal = pChild->palette();
        // This virtual call happens inside the base initialisation, so an override runs before the
        // rest of a derived OnInitDialog and must not rely on what that sets up. Colours it writes
        // into the palette are kept, except the Window brush, which the returned brush replaces.
        const QBrush brush = OnCtlColor(&pal, pChild, CtlColorKind(pChild));
        pal.setBrush(QPalette::Window, brush);
        pChild->setPalette(pal);
    }
    return TRUE;
}

UINT CSkinDialog::CtlColorKind(const QWidget* pWnd)
{
    // Types matching none of the tests, such as labels and combo boxes, end up as CTLCOLOR_STATIC.
    if (qobject_cast<const QLineEdit*>(pWnd) || qobject_cast<const QTextEdit*>(pWnd) ||
        qobject_cast<const QPlainTextEdit*>(pWnd) || qobject_cast<const QAbstractSpinBox*>(pWnd))
        return CTLCOLOR_EDIT;
    if (qobject_cast<const QAbstractItemView*>(pWnd))
        return CTLCOLOR_LISTBOX;
    if (qobject_cast<const QAbstractButton*>(pWnd))
        return CTLCOLOR_BTN;
    if (qobject_cast<const QScrollBar*>(pWnd))
        return CTLCOLOR_SCROLLBAR;
    return CTLCOLOR_STATIC;
}

QBrush CSkinDialog::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    Q_UNUSED(pDC);
    // A transparent background mode: the control's text stands on the dialog's background.
    if (pWnd && nCtlColor != CTLCOLOR_EDIT)
        pWnd->setAutoFillBackground(false);
    // Edit controls get this brush too, but it goes into the Window role while they fill their
    // text area with Base, so their field colour is unchanged.
    return m_brBack;
}

void CSkinDialog::SetStyle()
{
    // The flags are added to the present ones, because InitBitmaps still looks for the system menu
    // and close hints. Changing flags hides a visible window, so a dialog repeating this step
    // after it is shown must be shown again.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

void CSkinDialog::InitBitmaps()
{
    using namespace glazery;
    m_bmTopLeft = LoadBitmapResource(IDB_TOPLEFT);
    m_bmTopRight = LoadBitmapResource(IDB_TOPRIGHT);
    m_bmBottomLeft = LoadBitmapResource(IDB_BOTTOMLEFT);
    m_bmBottomRight = LoadBitmapResource(IDB_BOTTOMRIGHT);
    m_bmCaption = LoadBitmapResource(IDB_CAPTION);
    m_rcTopLeft = CRect(0, 0, m_bmTopLeft.width(), m_bmTopLeft.height());
    m_rcTopRight = CRect(0, 0, m_bmTopRight.width(), m_bmTopRight.height());
    m_rcBottomLeft = CRect(0, 0, m_bmBottomLeft.width(), m_bmBottomLeft.height());
    m_rcBottomRight = CRect(0, 0, m_bmBottomRight.width(), m_bmBottomRight.height());

    m_pTitleIcon = LoadPngResource(IDP_TITLE_ICON);
    m_pImgCloseNormal = LoadPngResource(IDP_CLOSE_NORMAL);
    m_pImgClosePressed = LoadPngResource(IDP_CLOSE_PRESSED);
    m_pImgCloseHover = LoadPngResource(IDP_CLOSE_HOVER);
    m_pImgCloseDisabled = LoadPngResource(IDP_CLOSE_DISABLED);

    m_pCloseBtn.reset();
    if (windowFlags().testFlags(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint))
    {
        const int W = width();
        const QSize sz =
            m_pImgCloseNormal ? m_pImgCloseNormal->deviceIndependentSize().toSize() : QSize();
        const int w = sz.width();
        const int h = sz.height();
        const CRect rc(W - 5 - w, 6, W - 5, 6 + h);
        m_pCloseBtn = std::make_unique<CRcButton>(QString(), &rc, SC_CLOSE, 0, this);
        m_pCloseBtn->SetDrawImage(m_pImgCloseNormal.get(), m_pImgClosePressed.get(),
                                  m_pImgCloseDisabled.get(), m_pImgCloseHover.get());
    }
}

void CSkinDialog::LoadFrame()
{
    // Computed once: skinned dialogs keep the size of their templates.
    const int W = width();
    const int H = height();
    // Right and bottom are exclusive: in a 400 x 300 dialog, a 10 x 8 bottom right corner becomes
    // (390, 292, 400, 300). The caption rectangle set last also decides where the dialog can be
    // dragged, and its height comes from the top left bitmap alone.
    m_rcFrameTopLeft = CRect(0, 0, m_rcTopLeft.Width(), m_rcTopLeft.Height());
    m_rcFrameTopRight = CRect(W - m_rcTopRight.Width(), 0, W, m_rcTopRight.Height());
    m_rcFrameBottomLeft = CRect(0, H - m_rcBottomLeft.Height(), m_rcBottomLeft.Width(), H);
    m_rcFrameBottomRight = CRect(W - m_rcBottomRight.Width(), H - m_rcBottomRight.Height(), W, H);
    m_rcCaption = CRect(0, 0, W, m_rcTopLeft.Height());
}

void CSkinDialog::SetSkinRgn()
{
    const int W = width();
    const int H = height();
    QRegion rgnWindow(0, 0, W, H);
    const std::pair<const QImage*, CRect> corners[] = {
        {&m_bmTopLeft, CRect(0, 0, m_bmTopLeft.width(), m_bmTopLeft.height())},
        {&m_bmTopRight, CRect(W - m_bmTopRight.width(), 0, W, m_bmTopRight.height())},
        {&m_bmBottomLeft, CRect(0, H - m_bmBottomLeft.height(), m_bmBottomLeft.width(), H)},
        {&m_bmBottomRight, CRect(W - m_bmBottomRight.width(), H - m_bmBottomRight.height(), W, H)},
    };
    // Each exclusive or removes a cut from the window as long as the corners do not overlap, so
    // the dialog must be at least as wide and as high as two corners side by side. A pixel in two
    // cuts would be switched back on.
    for (const auto& [pBitmap, rcCorner] : corners)
        rgnWindow = rgnWindow.xored(CornerCut(*pBitmap, rcCorner));
    setMask(rgnWindow);
}

QRegion CSkinDialog::RegionFromBitmap(const QImage& bmp)
{
    // Uniting runs one by one would rebuild the region for each of them, so they are collected and
    // merged in batches.
    constexpr size_t nBatch = 2000;
    QRegion rgnResult;
    // A bitmap that failed to load yields an empty region.
    if (bmp.isNull())
        return rgnResult;
    const QImage img = bmp.convertToFormat(QImage::Format_RGB32);
    std::vector<QRect> rects;
    rects.reserve(100);
    auto flush = [&]
    {
        if (rects.empty())
            return;
        QRegion rgnBatch;
        // setRects requires rectangles sorted by row and column that neither overlap nor touch
        // sideways. The scan guarantees it: runs have height 1, come in order, and a key pixel
        // separates neighbours in a row.
        rgnBatch.setRects(rects.data(), static_cast<int>(rects.size()));
        rgnResult |= rgnBatch;
        rects.clear();
    };
    for (int y = 0; y < img.height(); ++y)
    {
        const auto* pRow = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int x = 0;
        while (x < img.width())
        {
            // Skips key pixels, then measures the opaque run. In a row of 10 with key pixels at 0
            // to 2 and at 9, the run starts at 3 and is 6 long.
            while (x < img.width() && IsKeyPixel(pRow[x]))
                ++x;
            const int x0 = x;
            while (x < img.width() && !IsKeyPixel(pRow[x]))
                ++x;
            // A row ending in key pixels leaves an empty run, which must not be stored.
            if (x > x0)
            {
                rects.emplace_back(x0, y, x - x0, 1);
                if (rects.size() == nBatch)
                    flush();
            }
        }
    }
    // Adds the last partial batch; a bitmap with fewer than 2000 runs gets its whole region here.
    flush();
    return rgnResult;
}

void CSkinDialog::CenterWindow()
{
    // A hidden or minimised owner gives no useful position, so the screen's available area is used
    // instead.
    const QWidget* pOwner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect rcArea;
    if (pOwner && pOwner->isVisible() && !pOwner->isMinimized())
        rcArea = pOwner->frameGeometry();
    else if (const QScreen* pScreen = screen())
        rcArea = pScreen->availableGeometry();
    // For a 400 x 300 dialog the local centre is (199, 149), so an area centred on (500, 400) puts
    // it at (301, 251). With no valid area it stays where it is.
    if (rcArea.isValid())
        move(rcArea.center() - rect().center());
}

void CSkinDialog::paintEvent(QPaintEvent*)
{
    OnPaint();
}

void CSkinDialog::OnPaint()
{
    QPainter dc(this);
    const CRect rcClient = CRect::FromQRect(rect());
    // The fill comes first because each later step paints over it; dividers come last and lie on
    // top of the pieces.
    dc.fillRect(rect(), m_brBack);
    DrawFrame(&dc, rcClient);
    DrawButtons(&dc);
    DrawTitle(&dc, rcClient);
    DrawStuff(&dc);
    DrawLine(&dc);
}

void CSkinDialog::DrawFrame(QPainter* pDC, const CRect& rcClient)
{
    pDC->drawImage(m_rcFrameTopLeft.left, m_rcFrameTopLeft.top, m_bmTopLeft);
    pDC->drawImage(m_rcFrameBottomLeft.left, m_rcFrameBottomLeft.top, m_bmBottomLeft);
    pDC->drawImage(m_rcFrameTopRight.left, m_rcFrameTopRight.top, m_bmTopRight);
    pDC->drawImage(m_rcFrameBottomRight.left, m_rcFrameBottomRight.top, m_bmBottomRight);
    // The caption bitmap is stretched to fill the gap between the two top corners.
    pDC->drawImage(QRect(m_rcFrameTopLeft.right, 0, m_rcFrameTopRight.left - m_rcFrameTopLeft.right,
                         m_rcTopLeft.Height()),
                   m_bmCaption);

    // Borders as GDI lines: the end point is not drawn.
    const QColor clr = m_penLine.color();
    const int W = rcClient.Width();
    const int nSideTop = m_rcCaption.bottom;
    const int nSideBottom = m_rcFrameBottomLeft.top;
    if (nSideBottom > nSideTop)
    {
        pDC->fillRect(QRect(0, nSideTop, 1, nSideBottom - nSideTop), clr);
        pDC->fillRect(QRect(W - 1, nSideTop, 1, nSideBottom - nSideTop), clr);
    }
    // With 10-pixel corners in a dialog 400 wide, the bottom border covers columns 10 to 389. A
    // gap of zero or less draws nothing.
    const int nBottomLeft = m_rcFrameBottomLeft.right;
    const int nBottomRight = m_rcFrameBottomRight.left;
    if (nBottomRight > nBottomLeft)
        pDC->fillRect(
            QRect(nBottomLeft, m_rcFrameBottomLeft.bottom - 1, nBottomRight - nBottomLeft, 1), clr);
}

void CSkinDialog::DrawButtons(QPainter* pDC)
{
    if (m_pCloseBtn)
        m_pCloseBtn->Draw(*pDC, CSize(0, 0), CSize(0, 0));
}

void CSkinDialog::DrawTitle(QPainter* pDC, const CRect&)
{
    int x = m_rcCaption.left + 8;
    if (m_pTitleIcon)
    {
        const QSize sz = m_pTitleIcon->deviceIndependentSize().toSize();
        pDC->drawImage(QPoint(m_rcCaption.left + 8, (m_rcCaption.Height() - sz.height()) / 2),
                       *m_pTitleIcon);
        x += sz.width();
    }
    const QString strTitle = windowTitle();
    if (strTitle.isEmpty())
        return;
    pDC->save();
    pDC->setFont(m_fontTitle);
    pDC->setPen(Qt::white);
    pDC->drawText(QPoint(x + 8, m_rcCaption.top + 6 + QFontMetrics(m_fontTitle).ascent()),
                  strTitle);
    pDC->restore();
}

void CSkinDialog::SetStuff(const QImage& hSrcDC, StuffMap stuff)
{
    // The rectangles are logical pixels; the copy is as dense as the densest piece given, so a
    // picture drawn for a dense screen keeps its pixels.
    const qreal dSource = hSrcDC.devicePixelRatio();
    const qreal dRatio =
        std::max(dSource, m_pStuffBitmap ? m_pStuffBitmap->devicePixelRatio() : 1.0);
    auto pCopy = std::make_unique<QImage>(size() * dRatio, QImage::Format_RGB32);
    if (pCopy->isNull())
        return;
    pCopy->setDevicePixelRatio(dRatio);
    pCopy->fill(Qt::black);
    QPainter painter(pCopy.get());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The pieces of earlier calls stay registered, so their pixels move into the new copy.
    if (m_pStuffBitmap)
        painter.drawImage(QRectF(QPointF(0, 0), size()), *m_pStuffBitmap);
    for (const auto& [rcDest, rcSource] : stuff)
    {
        CRect rcMoved = rcDest;
        rcMoved.left += 3;
        rcMoved.right += 3;
        painter.drawImage(QRectF(rcMoved.left, rcMoved.top, rcDest.Width(), rcDest.Height()),
                          hSrcDC,
                          QRectF(rcSource.left * dSource, rcSource.top * dSource,
                                 rcDest.Width() * dSource, rcDest.Height() * dSource));
        m_stuff[rcMoved] = rcSource;
    }
    painter.end();
    m_pStuffBitmap = std::move(pCopy);
}

void CSkinDialog::DrawStuff(QPainter* pDC)
{
    if (m_stuff.empty() || !m_pStuffBitmap)
        return;
    const qreal r = m_pStuffBitmap->devicePixelRatio();
    for (const auto& entry : m_stuff)
    {
        const QRectF rc(entry.first.ToQRect());
        pDC->drawImage(rc, *m_pStuffBitmap,
                       QRectF(rc.x() * r, rc.y() * r, rc.width() * r, rc.height() * r));
    }
}

void CSkinDialog::SetLinePoint(CPoint ptStart, CPoint ptEnd)
{
    // Unlike pieces, equal lines are not replaced: a call from a paint override would lengthen the
    // list at every repaint, so register each divider once.
    m_lines.emplace_back(ptStart, ptEnd);
}

void CSkinDialog::DrawLine(QPainter* pDC)
{
    if (m_lines.empty())
        return;
    pDC->save();
    pDC->setPen(m_penLine);
    for (const auto& [ptFrom, ptTo] : m_lines)
    {
        // LineTo leaves out the end point; QPainter draws it, so stop one pixel short.
        QPoint ptEnd = ptTo.ToQPoint();
        // A line from (10, 50) to (110, 50) is drawn up to x = 109, and the reverse one from 110
        // down to 11, so each covers 100 pixels. A line of no length is skipped.
        if (ptFrom.y == ptTo.y && ptFrom.x != ptTo.x)
            ptEnd.rx() += ptTo.x > ptFrom.x ? -1 : 1;
        else if (ptFrom.x == ptTo.x && ptFrom.y != ptTo.y)
            ptEnd.ry() += ptTo.y > ptFrom.y ? -1 : 1;
        else if (ptFrom == ptTo)
            continue;
        pDC->drawLine(ptFrom.ToQPoint(), ptEnd);
    }
    pDC->restore();
}

void CSkinDialog::DisabledCloseBt(bool bDisable)
{
    if (!m_pCloseBtn)
        return;
    m_pCloseBtn->SetButtonState(bDisable ? BUTTON_DISABLED : BUTTON_NORMAL);
}

LRESULT CSkinDialog::OnNcHitTest(CPoint point)
{
    // Without a close button everything counts as client area, so the band starts no drag.
    if (!m_pCloseBtn)
        return HTCLIENT;
    const CPoint pt = ToCPoint(mapFromGlobal(QPointF(point.x, point.y)));
    if (m_rcCaption.PtInRect(pt) && !m_pCloseBtn->GetRect().PtInRect(pt))
    {
        const BUTTON_STATE state = m_pCloseBtn->GetButtonState();
        // OnMouseMove is not called over the band, so leaving the button in that direction is
        // noticed here. A disabled button keeps its state.
        if (state != BUTTON_NORMAL && state != BUTTON_DISABLED)
            m_pCloseBtn->SetButtonState(BUTTON_NORMAL);
        return HTCAPTION;
    }
    return HTCLIENT;
}

void CSkinDialog::OnMouseMove(UINT, CPoint point)
{
    if (!m_pCloseBtn || m_pCloseBtn->GetButtonState() == BUTTON_DISABLED)
        return;
    if (m_pCloseBtn->GetRect().PtInRect(point))
    {
        // A pressed button stays pressed while the pointer moves within it; leaving it drops the
        // press.
        if (m_pCloseBtn->GetButtonState() != BUTTON_PRESSED)
            m_pCloseBtn->SetButtonState(BUTTON_HOVER);
    }
    else
    {
        m_pCloseBtn->SetButtonState(BUTTON_NORMAL);
    }
}

void CSkinDialog::OnLButtonDown(UINT, CPoint point)
{
    if (m_pCloseBtn && m_pCloseBtn->GetRect().PtInRect(point) &&
        m_pCloseBtn->GetButtonState() != BUTTON_DISABLED)
        m_pCloseBtn->SetButtonState(BUTTON_PRESSED);
}

void CSkinDialog::OnLButtonUp(UINT, CPoint point)
{
    if (m_pCloseBtn && m_pCloseBtn->GetRect().PtInRect(point) &&
        m_pCloseBtn->GetButtonState() != BUTTON_DISABLED)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CSkinDialog::OnShowWindow(BOOL bShow, UINT)
{
    if (bShow)
    {
        // Only the visibility bit changes, other status bits are kept. The size of 5 repeats the
        // one in OnInitDialog, so change both together.
        m_shadow.SetStatus(m_shadow.GetStatus() | CSoftShadow::SHADOW_VISIBLE);
        m_shadow.SetSize(5);
    }
    else
    {
        m_shadow.SetStatus(m_shadow.GetStatus() & ~CSoftShadow::SHADOW_VISIBLE);
        m_shadow.SetSize(0);
    }
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* pEvent)
{
    // The caption band is the non-client area: moves over it do not reach OnMouseMove.
    if (OnNcHitTest(ToCPoint(pEvent->globalPosition())) == HTCAPTION)
        return;
    OnMouseMove(0, ToCPoint(pEvent->position()));
    QDialog::mouseMoveEvent(pEvent);
}

void CSkinDialog::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
    {
        if (OnNcHitTest(ToCPoint(pEvent->globalPosition())) == HTCAPTION)
        {
            // The window system takes over the drag, so the press is not passed on to the base
            // class.
            if (QWindow* pWindow = windowHandle())
                pWindow->startSystemMove();
            return;
        }
        OnLButtonDown(0, ToCPoint(pEvent->position()));
    }
    QDialog::mousePressEvent(pEvent);
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Releasing over the band does not close the dialog; the hit test itself has then already
    // reset a pressed button.
    if (pEvent->button() == Qt::LeftButton &&
        OnNcHitTest(ToCPoint(pEvent->globalPosition())) != HTCAPTION)
        OnLButtonUp(0, ToCPoint(pEvent->position()));
    QDialog::mouseReleaseEvent(pEvent);
}

void CSkinDialog::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // The shadow already exists at this point, because setVisible runs OnInitDialog before passing
    // on the first show.
    OnShowWindow(TRUE, 0);
}

void CSkinDialog::hideEvent(QHideEvent* pEvent)
{
    QDialog::hideEvent(pEvent);
    OnShowWindow(FALSE, 0);
}
