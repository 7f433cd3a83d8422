#pragma once
// A two-position toolbar button (thumbnail view / list view): an image set for each position,
// the whole image scaled to the button, no caption. The owner sets m_bOn and repaints.

#include "controls/CPngButtonBase.h"

class CPngButtonSwitch : public CPngButtonBase
{
    Q_OBJECT

public:
    explicit CPngButtonSwitch(BOOL bOn = FALSE, QWidget* pParent = nullptr);
    ~CPngButtonSwitch() override;

    // Eight paths: normal, hover, pressed and focus of the off set, then of the on set. The
    // button takes the size of the first image.
    void SetImages(const QString& strOffNormal, const QString& strOffHover,
                   const QString& strOffPressed, const QString& strOffFocus,
                   const QString& strOnNormal, const QString& strOnHover,
                   const QString& strOnPressed, const QString& strOnFocus);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    BOOL m_bOn;

protected:
    // Normal, hover, pressed, focus.
    std::unique_ptr<QImage> m_pImgOff[4];
    std::unique_ptr<QImage> m_pImgOn[4];
};
