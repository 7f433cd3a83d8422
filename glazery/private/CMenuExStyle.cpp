#include "CMenuExStyle.h"

#include "../CMenuEx.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOptionMenuItem>

namespace
{

// SM_CXMENUCHECK - 1 at 96 dpi.
constexpr int s_nCheckMarkWidth = 14;

} // namespace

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
    // The system widens every owner-drawn item by its check-mark width, which leaves room for the
    // larger bold caption of a checked item. A separator leaves its width unset: the menu lays
    // out only items with a size and widens them all to its column anyway.
    const int nWidth = mis.itemWidth ? static_cast<int>(mis.itemWidth) + s_nCheckMarkWidth : 1;
    return QSize(nWidth, static_cast<int>(mis.itemHeight));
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
