#pragma once
// A toolbar button: a background in three slices with 6-pixel caps, an icon centred on it (its
// disabled form while disabled), and an optional dark caption that turns bold under the cursor.
// Enter clicks it.

#include "controls/CPngButtonBase.h"

class CPngButtonIconOnly : public CPngButtonBase
{
    Q_OBJECT

public:
    explicit CPngButtonIconOnly(QWidget* pParent = nullptr);
    ~CPngButtonIconOnly() override;

    // Seven paths: icon, normal, hover, pressed, disabled, focus and the disabled icon (empty:
    // none). The button keeps its size.
    void SetImages(const QString& strIcon, const QString& strNormal, const QString& strHover,
                   const QString& strPressed, const QString& strDisabled, const QString& strFocus,
                   const QString& strIconDisabled = QString());

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    std::unique_ptr<QImage> m_pImgNormal;
    std::unique_ptr<QImage> m_pImgHover;
    std::unique_ptr<QImage> m_pImgPressed;
    std::unique_ptr<QImage> m_pImgDisabled;
    std::unique_ptr<QImage> m_pImgFocus;
    std::unique_ptr<QImage> m_pIcon;
    std::unique_ptr<QImage> m_pIconDisabled; // null: none
    QFont m_pFont;
    QFont m_pFontBold;
    QColor m_brText;
    QColor m_brDisabled;
    Qt::Alignment m_format = Qt::AlignCenter;
};
