#pragma once
// The text button of the dialogs: a background in three slices with 8-pixel caps and a tiled
// middle, a dark caption, bold when the owner asks.

#include "controls/CPngButtonBase.h"

class CPngButtonWord : public CPngButtonBase
{
    Q_OBJECT

public:
    // The width of a fixed-width button.
    static constexpr int s_nFixedWidth = 114;

    explicit CPngButtonWord(QWidget* pParent = nullptr);
    ~CPngButtonWord() override;

    // Five paths: normal, hover, pressed, disabled, focus. bFixedWidth: the button becomes 114
    // pixels wide and as high as the normal image; else it takes the normal image's size.
    void SetImages(const QString& strNormal, const QString& strHover, const QString& strPressed,
                   const QString& strDisabled, const QString& strFocus, BOOL bFixedWidth);
    // The dialogs' set (Btn_normal.png ...) from the skin folder, fixed width.
    void SetDialogImages();

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // Set by the owner, who then repaints the button.
    BOOL m_bBold = FALSE;

protected:
    std::unique_ptr<QImage> m_pImgNormal;
    std::unique_ptr<QImage> m_pImgHover;
    std::unique_ptr<QImage> m_pImgPressed;
    std::unique_ptr<QImage> m_pImgDisabled;
    std::unique_ptr<QImage> m_pImgFocus;
    QFont m_pFont;
    QFont m_pFontBold;
    QColor m_brText;
    QColor m_brDisabled;
    Qt::Alignment m_format = Qt::AlignCenter;
};
