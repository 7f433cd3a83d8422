/*
 * Forwards widget events to CSoftShadow::ParentProc through one shared filter. The QPointer clears
 * when the application deletes the filter, so a later application object gets a new one.
 */
#include "CShadowFilter.h"

#include "../CSoftShadow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

CShadowFilter* CShadowFilter::Instance()
{
    static QPointer<CShadowFilter> s_pFilter;
    if (!s_pFilter && QCoreApplication::instance())
        s_pFilter = new CShadowFilter(QCoreApplication::instance());
    return s_pFilter;
}

bool CShadowFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (!pWatched->isWidgetType())
        return false;
    return CSoftShadow::ParentProc(static_cast<QWidget*>(pWatched), pEvent);
}
