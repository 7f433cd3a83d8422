#include "controls/CRadioButton.h"

#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "framework/GdiFont.h"

#include "GlazeryColor.h"

#include <QPainter>
#include <QPointer>

CRadioButton::CRadioButton(QWidget* pParent)
    : CPngButtonBase(pParent), m_pFont(CreatePixelFont(ButtonFace(), 14)),
      m_brText(QColorFromArgb(0xFF464646))
{
    connect(this, &QAbstractButton::clicked, this, &CRadioButton::OnClicked);
}

CRadioButton::~CRadioButton() = default;

void CRadioButton::LoadImages()
{
    // Names 0 to 3 are the unchecked set and 4 to 7 the checked one. value() yields an empty
    // string past the end, so a short list causes no out-of-range access.
    const QStringList names = SkinRadioNames();
    for (int i = 0; i < 4; ++i)
    {
        m_pImgUnchecked[i] = LoadImageFile(SkinPath(names.value(i)));
        m_pImgChecked[i] = LoadImageFile(SkinPath(names.value(4 + i)));
    }
    update();
}

void CRadioButton::SetTextFont(const QString& strFace, int nPoints)
{
    m_pFontUser = PointFont(strFace, nPoints);
    update();
}

void CRadioButton::SetCheck(int nCheck)
{
    m_bChecked = nCheck != 0 ? TRUE : FALSE;
    update();
    // Unchecking stops here, so the SetCheck(0) calls posted below don't spread through the group
    // in turn.
    if (!m_bChecked || !parentWidget())
        return;
    // The group is the run of siblings from the nearest group start at or before this button
    // up to the next group start.
    const QObjectList& siblings = parentWidget()->children();
    const qsizetype nSelf = siblings.indexOf(this);
    qsizetype nFirst = nSelf;
    // The walk starts at this button, so a group start finds itself at once. With no start before
    // it, the group begins at child 0.
    for (; nFirst > 0; --nFirst)
    {
        const auto* pRadio = qobject_cast<const CRadioButton*>(siblings[nFirst]);
        if (pRadio && pRadio->IsGroupStart())
            break;
    }
    for (qsizetype i = nFirst; i < siblings.size(); ++i)
    {
        auto* pRadio = qobject_cast<CRadioButton*>(siblings[i]);
        if (!pRadio)
            continue;
        // The first button may itself be a start, hence i > nFirst. With A (start), B, C (start),
        // D, checking B posts an uncheck to A and stops at C.
        if (i > nFirst && pRadio->IsGroupStart())
            break;
        if (pRadio == this)
            continue;
        // The QPointer turns null if the button is deleted before the posted call runs.
        QMetaObject::invokeMethod(
            pRadio,
            [p = QPointer<CRadioButton>(pRadio)]
            {
                if (p)
                    p->SetCheck(0);
            },
            Qt::QueuedConnection);
    }
}

void CRadioButton::OnClicked()
{
    if (!m_bChecked)
        SetCheck(1);
}

void CRadioButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    QPainter* pDC = lpDrawItemStruct->hDC;
    const QRect rc = lpDrawItemStruct->rcItem.ToQRect();
    const std::unique_ptr<QImage>* set = m_bChecked ? m_pImgChecked : m_pImgUnchecked;
    const QImage* pImage =
        ImageFor(ChooseButtonImage(ButtonRule::Radio, GetLook(), false), set[0].get(), set[1].get(),
                 set[2].get(), set[3].get(), nullptr);
    int iw = 0;
    if (pImage && !pImage->isNull())
    {
        const QSize sz = SkinImageSize(*pImage);
        iw = sz.width();
        pDC->drawImage(QPoint(0, (rc.height() - sz.height()) / 2), *pImage);
    }
    const QRectF rcText(iw + 4, 0, rc.width() - iw - 4, rc.height());
    DrawCaption(pDC, rcText, m_pFontUser ? *m_pFontUser : m_pFont, m_brText,
                Qt::AlignLeft | Qt::AlignVCenter, true);
}
