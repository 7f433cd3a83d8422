#pragma once
// Calls a function for each widget of the program as it is shown, from its Show event: a dialog
// that opens and closes between two looks of a test is still seen.

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <functional>
#include <utility>

class ShownWidgets : public QObject
{
public:
    explicit ShownWidgets(std::function<void(QWidget*)> fnShown) : m_fnShown(std::move(fnShown))
    {
        qApp->installEventFilter(this);
    }
    ~ShownWidgets() override { qApp->removeEventFilter(this); }
    ShownWidgets(const ShownWidgets&) = delete;
    ShownWidgets& operator=(const ShownWidgets&) = delete;

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        // The receiver is looked at before its event. Events to plain objects include the window
        // messages that worker threads allocate and post; Qt's queue lock orders them, but the
        // thread sanitizer does not see that lock in an uninstrumented Qt, so reading them here
        // would be reported as a race with the worker's allocation.
        if (pObject->isWidgetType() && pEvent->type() == QEvent::Show)
            m_fnShown(static_cast<QWidget*>(pObject));
        return false;
    }

private:
    std::function<void(QWidget*)> m_fnShown;
};
