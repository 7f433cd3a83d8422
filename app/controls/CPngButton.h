#pragma once
// A push button drawn from five state images, the whole image scaled to the button, with a light
// caption over the artwork: optional dark shadow, the owner's font and margins. The main
// window's buttons with text (Burn, the view menu).

#include "controls/CPngButtonBase.h"
#include "os/WinGeometry.h"

class CPngButton : public CPngButtonBase
{
    Q_OBJECT

public:
    explicit CPngButton(QWidget* pParent = nullptr);
    ~CPngButton() override;

    // Five paths; an empty disabled path loads the normal file again, an empty focus path leaves
    // no focus image. The button takes the normal image's size.
    void SetImages(const QString& strNormal, const QString& strHover, const QString& strPressed,
                   const QString& strDisabled = QString(), const QString& strFocus = QString());
    // The caption's font: a regular font of nPoints points (points x 96 / 72 pixels).
    void SetTextFont(const QString& strFace, int nPoints);
    // The caption's alignment (horizontal and vertical flags).
    void SetTextFormat(Qt::Alignment nFormat);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // Set by the owner, who then repaints the button.
    BOOL m_bShadow = FALSE;
    // Signed offsets added to the caption's left, right, top and bottom edges.
    CRect m_rcTextMargin;

    // The caption's layout rectangle in a W x H button, by the alignment and margins.
    static QRect CaptionLayout(int W, int H, Qt::Alignment nFormat, const CRect& rcMargin);

protected:
    std::unique_ptr<QImage> m_pImgNormal;
    std::unique_ptr<QImage> m_pImgHover;
    std::unique_ptr<QImage> m_pImgPressed;
    std::unique_ptr<QImage> m_pImgDisabled;
    std::unique_ptr<QImage> m_pImgFocus; // null: no focus image
    QFont m_pFont;
    QColor m_brText;
    QColor m_brShadow;
    Qt::Alignment m_format = Qt::AlignCenter;
    std::unique_ptr<QFont> m_pFontUser;
};
