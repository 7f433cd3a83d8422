#include "controls/CPngButtonSwitch.h"

#include "controls/SkinImageFile.h"

#include <QPainter>

CPngButtonSwitch::CPngButtonSwitch(BOOL bOn, QWidget* pParent) : CPngButtonBase(pParent), m_bOn(bOn)
{
}

CPngButtonSwitch::~CPngButtonSwitch() = default;

void CPngButtonSwitch::SetImages(const QString& strOffNormal, const QString& strOffHover,
                                 const QString& strOffPressed, const QString& strOffFocus,
                                 const QString& strOnNormal, const QString& strOnHover,
                                 const QString& strOnPressed, const QString& strOnFocus)
{
    const QString off[4] = {strOffNormal, strOffHover, strOffPressed, strOffFocus};
    const QString on[4] = {strOnNormal, strOnHover, strOnPressed, strOnFocus};
    for (int i = 0; i < 4; ++i)
    {
        m_pImgOff[i] = LoadImageFile(off[i]);
        m_pImgOn[i] = LoadImageFile(on[i]);
    }
    if (!m_pImgOff[0]->isNull())
        resize(SkinImageSize(*m_pImgOff[0]));
    update();
}

void CPngButtonSwitch::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    QPainter* pDC = lpDrawItemStruct->hDC;
    pDC->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const std::unique_ptr<QImage>* set = m_bOn ? m_pImgOn : m_pImgOff;
    // Whether the button has a focus look at all is a matter of the off set.
    const bool bHasFocus = m_pImgOff[3] && !m_pImgOff[3]->isNull();
    int nIndex = 0;
    switch (ChooseButtonImage(ButtonRule::Switch, GetLook(), bHasFocus))
    {
    case ButtonImage::Pressed:
        nIndex = 2;
        break;
    case ButtonImage::Focus:
        nIndex = 3;
        break;
    case ButtonImage::Hover:
        nIndex = 1;
        break;
    // Also takes a disabled look, for which the sets hold no image: the normal one stands in.
    default:
        nIndex = 0;
        break;
    }
    DrawWhole(pDC, set[nIndex].get(), lpDrawItemStruct->rcItem.ToQRect());
}
