#include "CMenuExStyle.h"

#include "../CMenuEx.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOptionMenuItem>

CMenuExStyle* CMenuExStyle::Instance()
{
    static QPointer<CMenuExStyle> s_pStyle;
    if (!s_pStyle && QCoreApplication::instance())
    {
        s_pStyle = new CMenuExStyle;
        s_pStyle->setParent(QCoreApplication::instance());
    }
    return s_pStyle;
}

QSize CMenuExStyle::sizeFromContents(ContentsType type, const QStyleOption* pOption,
                                     const QSize& size, const QWidget* pWidget) const
{
    const auto* pMenu = qobject_cast<const CMenuEx*>(pWidget);
    const auto* pItem = qstyleoption_cast<const QStyleOptionMenuItem*>(pOption);
    if (type != CT_MenuItem || !pMenu || !pItem)
        return QProxyStyle::sizeFromContents(type, pOption, size, pWidget);
    // Measuring depends on the caption alone.
    MenuItemRecord record;
    if (pItem->menuItemType != QStyleOptionMenuItem::Separator)
        record.strCaption = pItem->text.section(QLatin1Char('\t'), 0, 0);
    MEASUREITEMSTRUCT mis;
    mis.itemData = &record;
    const_cast<CMenuEx*>(pMenu)->MeasureItem(&mis);
    return QSize(static_cast<int>(mis.itemWidth), static_cast<int>(mis.itemHeight));
}

int CMenuExStyle::pixelMetric(PixelMetric metric, const QStyleOption* pOption,
                              const QWidget* pWidget) const
{
    if (qobject_cast<const CMenuEx*>(pWidget))
    {
        switch (metric)
        {
        case PM_MenuPanelWidth:
            return 1;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
            return 2;
        case PM_MenuTearoffHeight:
        case PM_MenuDesktopFrameWidth:
            return 0;
        default:
            break;
        }
    }
    return QProxyStyle::pixelMetric(metric, pOption, pWidget);
}

int CMenuExStyle::styleHint(StyleHint hint, const QStyleOption* pOption, const QWidget* pWidget,
                            QStyleHintReturn* pReturnData) const
{
    if (hint == SH_Menu_AllowActiveAndDisabled && qobject_cast<const CMenuEx*>(pWidget))
        return 1;
    return QProxyStyle::styleHint(hint, pOption, pWidget, pReturnData);
}
