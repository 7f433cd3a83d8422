#pragma once
// The style CMenuEx menus are laid out with: item sizes come from CMenuEx::MeasureItem, the
// frame is thin, and disabled items can be selected as in the system's menus.

#include <QProxyStyle>

class CMenuExStyle : public QProxyStyle
{
public:
    // The process's style, owned by the application object.
    static CMenuExStyle* Instance();

    QSize sizeFromContents(ContentsType type, const QStyleOption* pOption, const QSize& size,
                           const QWidget* pWidget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* pOption,
                    const QWidget* pWidget) const override;
    int styleHint(StyleHint hint, const QStyleOption* pOption, const QWidget* pWidget,
                  QStyleHintReturn* pReturnData) const override;

private:
    CMenuExStyle() = default;
};
