#include "CCheckBoxEx.h"

#include "GlazeryColor.h"
#include "private/GdiFont.h"
#include "private/GlazeryResources.h"
#include "framework/GdiFont.h"

#include <QKeyEvent>
#include <QPainter>

CCheckBoxEx::CCheckBoxEx(QWidget* pParent) : QAbstractButton(pParent)
{
    m_font = glazery::FaceFont(QStringLiteral("Arial"));
    // Designed at 11 pixels, which reads too small: at least the desktop font's size.
    m_font.setPixelSize(DesktopPixels(11));
    m_clrText = QColorFromArgb(0xFF323232);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

CCheckBoxEx::~CCheckBoxEx() = default;

// The array order matters: DrawItem picks index 0 for normal, 1 for hover or focus and 2 for
// disabled.
void CCheckBoxEx::LoadImageW()
{
    using namespace glazery;
    m_imgChecked[0] = LoadPngResource(IDP_CHECKED_NORMAL);
    m_imgChecked[1] = LoadPngResource(IDP_CHECKED_HOVER);
    m_imgChecked[2] = LoadPngResource(IDP_CHECKED_DISABLED);
    m_imgUnchecked[0] = LoadPngResource(IDP_UNCHECKED_NORMAL);
    m_imgUnchecked[1] = LoadPngResource(IDP_UNCHECKED_HOVER);
    m_imgUnchecked[2] = LoadPngResource(IDP_UNCHECKED_DISABLED);
    update();
}

void CCheckBoxEx::SetState(int nState)
{
    m_nState = nState;
}

void CCheckBoxEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.itemState = (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
    dis.hDC = &painter;
    dis.rcItem = CRect::FromQRect(rect());
    DrawItem(&dis);
}

void CCheckBoxEx::DrawBackground(QPainter* pDC)
{
    QWidget* pParent = parentWidget();
    if (!m_bBackTaken && pParent)
    {
        // The parent alone, without its children: this control is one of them.
        m_bBackTaken = true;
        const qreal r = devicePixelRatioF();
        m_bmBack = QImage(size() * r, QImage::Format_ARGB32_Premultiplied);
        m_bmBack.setDevicePixelRatio(r);
        m_bmBack.fill(Qt::transparent);
        pParent->render(&m_bmBack, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    }
    if (!m_bmBack.isNull())
        pDC->drawImage(0, 0, m_bmBack);
}

void CCheckBoxEx::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // At the screen's density, so the box and the caption are not drawn at one pixel and doubled.
    const qreal r = devicePixelRatioF();
    QImage memDC(size() * r, QImage::Format_ARGB32_Premultiplied);
    memDC.setDevicePixelRatio(r);
    memDC.fill(Qt::transparent);
    QPainter painter(&memDC);
    DrawBackground(&painter);

    const QImage* pImage = nullptr;
    if (parentWidget())
    {
        const std::unique_ptr<QImage>* pSet = m_nState == 1 ? m_imgChecked : m_imgUnchecked;
        int nIndex = (m_bHover || (lpDrawItemStruct->itemState & ODS_FOCUS)) ? 1 : 0;
        if (!isEnabled())
            nIndex = 2;
        pImage = pSet[nIndex].get();
    }
    if (pImage)
        painter.drawImage(0, 0, *pImage);

    const int nImageWidth = pImage ? pImage->deviceIndependentSize().toSize().width() : 0;
    painter.setFont(m_font);
    painter.setPen(m_clrText);
    const qreal dPad = glazery::GdipPadding(m_font);
    painter.drawText(QRectF(nImageWidth + dPad, 0, width() - nImageWidth - dPad, height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
    painter.end();

    lpDrawItemStruct->hDC->drawImage(0, 0, memDC);
}

bool CCheckBoxEx::PreTranslateMessage(QKeyEvent* pMsg)
{
    if (pMsg->key() == Qt::Key_Return || pMsg->key() == Qt::Key_Enter)
    {
        OnLButtonUp();
        return true;
    }
    return false;
}

void CCheckBoxEx::keyPressEvent(QKeyEvent* pEvent)
{
    if (PreTranslateMessage(pEvent))
    {
        pEvent->accept();
        return;
    }
    QAbstractButton::keyPressEvent(pEvent);
}

void CCheckBoxEx::OnMouseMove()
{
    if (!m_bHover)
    {
        m_bHover = TRUE;
        update();
    }
}

// Focus alone also selects the hover image, so it goes to the parent here; otherwise the box would
// still look hovered after the mouse has left.
void CCheckBoxEx::OnMouseLeave()
{
    m_bHover = FALSE;
    if (QWidget* pParent = parentWidget())
        pParent->setFocus(Qt::OtherFocusReason);
    update();
}

void CCheckBoxEx::OnLButtonUp()
{
    m_nState = m_nState == 0 ? 1 : 0;
    update();
}

void CCheckBoxEx::enterEvent(QEnterEvent* pEvent)
{
    OnMouseMove();
    QAbstractButton::enterEvent(pEvent);
}

void CCheckBoxEx::mouseMoveEvent(QMouseEvent* pEvent)
{
    OnMouseMove();
    QAbstractButton::mouseMoveEvent(pEvent);
}

void CCheckBoxEx::leaveEvent(QEvent* pEvent)
{
    OnMouseLeave();
    QAbstractButton::leaveEvent(pEvent);
}

void CCheckBoxEx::mousePressEvent(QMouseEvent* pEvent)
{
    update();
    QAbstractButton::mousePressEvent(pEvent);
}

void CCheckBoxEx::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Toggled before the base class runs, because that emits clicked() and its slots then read the
    // new state from GetSate.
    if (pEvent->button() == Qt::LeftButton)
        OnLButtonUp();
    QAbstractButton::mouseReleaseEvent(pEvent);
}
