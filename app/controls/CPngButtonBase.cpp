#include "controls/CPngButtonBase.h"

#include "controls/CMemDC.h"
#include "controls/SkinImageFile.h"
#include "framework/GdiFont.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CPngButtonBase::CPngButtonBase(QWidget* pParent) : QAbstractButton(pParent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The buttons paint every pixel they own and leave the rest to the parent beneath.
    setAttribute(Qt::WA_NoSystemBackground);
}

CPngButtonBase::~CPngButtonBase() = default;

std::unique_ptr<QImage> CPngButtonBase::LoadImageFile(const QString& strPath)
{
    return std::make_unique<QImage>(LoadSkinImage(strPath));
}

QString CPngButtonBase::ButtonFace()
{
    // No Windows major version 5 here (os/OsVersion.h).
    return QStringLiteral("Segoe UI");
}

std::unique_ptr<QFont> CPngButtonBase::PointFont(const QString& strFace, int nPoints)
{
    // Multiplying before dividing keeps the precision: 10 points give 960 / 72 = 13 pixels, while
    // 96 / 72 first would give 1.
    return std::make_unique<QFont>(CreatePixelFont(strFace, nPoints * 96 / 72));
}

ButtonLook CPngButtonBase::GetLook() const
{
    ButtonLook look;
    look.bDisabled = !isEnabled();
    look.bInside = m_bInside;
    look.bFocused = hasFocus();
    // Qt reports the primary button as the left one, also with swapped buttons. Space held on
    // the button presses it too.
    const bool bMouseDown = QGuiApplication::mouseButtons() & Qt::LeftButton;
    // isDown() covers Qt's own press, by mouse or Space. The second part shows a focused button as
    // pressed whenever the left button is held over it, even if Qt does not count it as down.
    look.bPressed = isDown() || (look.bFocused && bMouseDown && m_bInside);
    return look;
}

// Returns the chosen pointer as it is, null included, with no fallback to the normal image.
const QImage* CPngButtonBase::ImageFor(ButtonImage nImage, const QImage* pNormal,
                                       const QImage* pHover, const QImage* pPressed,
                                       const QImage* pDisabled, const QImage* pFocus)
{
    switch (nImage)
    {
    case ButtonImage::Disabled:
        return pDisabled;
    case ButtonImage::Pressed:
        return pPressed;
    case ButtonImage::Focus:
        return pFocus;
    case ButtonImage::Hover:
        return pHover;
    case ButtonImage::Normal:
        break;
    }
    return pNormal;
}

void CPngButtonBase::DrawWhole(QPainter* pDC, const QImage* pImage, const QRect& rc)
{
    if (pImage && !pImage->isNull())
        pDC->drawImage(rc, *pImage);
}

void CPngButtonBase::DrawSlices(QPainter* pDC, const QImage* pImage, const QRect& rc, int nCap,
                                bool bTile)
{
    if (!pImage || pImage->isNull())
        return;
    const QSize sz = SkinImageSize(*pImage);
    for (const ImagePiece& piece :
         ThreeSlices(rc.width(), rc.height(), sz.width(), sz.height(), nCap, bTile))
        pDC->drawImage(QRectF(piece.rcTarget.translated(rc.topLeft())), *pImage,
                       SkinSourceRect(*pImage, piece.rcSource));
}

void CPngButtonBase::DrawCaption(QPainter* pDC, const QRectF& rcLayout, const QFont& font,
                                 const QColor& clr, Qt::Alignment nAlign, bool bElide) const
{
    const QString strText = text();
    if (strText.isEmpty() || rcLayout.width() <= 0)
        return;
    pDC->setFont(font);
    pDC->setPen(clr);
    // Shortening applies only on request; otherwise a long caption keeps its full text.
    const QString strShown =
        bElide ? pDC->fontMetrics().elidedText(strText, Qt::ElideRight, int(rcLayout.width()))
               : strText;
    pDC->drawText(rcLayout, int(nAlign) | Qt::TextSingleLine, strShown);
}

void CPngButtonBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Declared after the painter, so it is destroyed first, while the painter it was given still
    // exists.
    CMemDC dc(&painter, rect());
    dc->setRenderHint(QPainter::Antialiasing);
    dc->setRenderHint(QPainter::SmoothPixmapTransform);
    dc->setRenderHint(QPainter::TextAntialiasing);

    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED) |
                    (isDown() ? ODS_SELECTED : 0);
    dis.hDC = dc.GetDC();
    dis.rcItem = CRect::FromQRect(rect());
    // A button without a parent paints nothing but its (empty) background.
    if (parentWidget())
        DrawItem(&dis);
}

// Returns true for either Enter key so that the caller stops there. Auto-repeat is consumed
// without a click, so holding Enter clicks once.
bool CPngButtonBase::PreTranslateMessage(QKeyEvent* pMsg)
{
    if (pMsg->key() == Qt::Key_Return || pMsg->key() == Qt::Key_Enter)
    {
        if (pMsg->type() == QEvent::KeyPress && !pMsg->isAutoRepeat())
            click();
        return true;
    }
    return false;
}

void CPngButtonBase::keyPressEvent(QKeyEvent* pEvent)
{
    if (PreTranslateMessage(pEvent))
    {
        pEvent->accept();
        return;
    }
    // All other keys, Space among them, go on to Qt's own handling.
    QAbstractButton::keyPressEvent(pEvent);
}

// Repaints on the first move after a leave and when the mouse crosses the edge, not on every move.
// While a button is held Qt also delivers moves from outside, which is how the inside flag becomes
// false during a drag.
void CPngButtonBase::OnMouseMove(const QPoint& point)
{
    const bool bInside = rect().contains(point);
    if (!m_bTracking || bInside != m_bInside)
    {
        m_bTracking = TRUE;
        m_bInside = bInside;
        update();
    }
}

void CPngButtonBase::OnMouseLeave()
{
    m_bTracking = FALSE;
    m_bInside = false;
    update();
}

void CPngButtonBase::mouseMoveEvent(QMouseEvent* pEvent)
{
    OnMouseMove(pEvent->position().toPoint());
    QAbstractButton::mouseMoveEvent(pEvent);
}

void CPngButtonBase::mousePressEvent(QMouseEvent* pEvent)
{
    m_bInside = rect().contains(pEvent->position().toPoint());
    update();
    QAbstractButton::mousePressEvent(pEvent);
}

void CPngButtonBase::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // The base call below can emit clicked() and run the owner's code, so the button's own state
    // is settled before it.
    m_bInside = rect().contains(pEvent->position().toPoint());
    update();
    QAbstractButton::mouseReleaseEvent(pEvent);
}

void CPngButtonBase::enterEvent(QEnterEvent* pEvent)
{
    OnMouseMove(pEvent->position().toPoint());
    QAbstractButton::enterEvent(pEvent);
}

void CPngButtonBase::leaveEvent(QEvent* pEvent)
{
    OnMouseLeave();
    QAbstractButton::leaveEvent(pEvent);
}

// The base class handles the event first, and its result is returned unchanged.
bool CPngButtonBase::event(QEvent* pEvent)
{
    const bool bResult = QAbstractButton::event(pEvent);
    switch (pEvent->type())
    {
    case QEvent::ToolTipChange:
    // Polish arrives before the button is first shown, so the name is also set when the tooltip
    // never changes afterwards.
    case QEvent::Polish:
        UpdateAccessibleName();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    // Focus and the enabled state both feed GetLook, so the image may have to change.
    case QEvent::EnabledChange:
        update();
        break;
    default:
        break;
    }
    return bResult;
}

void CPngButtonBase::UpdateAccessibleName()
{
    // A caption names the button itself (Qt reads text()); an icon-only button is named by its
    // tooltip, unless its owner gave it a name of its own.
    if (text().isEmpty() && (accessibleName().isEmpty() || accessibleName() == m_strTipName))
    {
        m_strTipName = toolTip();
        setAccessibleName(m_strTipName);
    }
}
