#pragma once
// The parent-window hook of CSoftShadow: one filter for every shadowed window, dispatching to the
// shadow registered for it.

#include <QObject>

class CShadowFilter : public QObject
{
public:
    // The process's filter, owned by the application object; null before QCoreApplication exists.
    static CShadowFilter* Instance();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    using QObject::QObject;
};
