#pragma once
// Picks a command from the next popup menu that opens, as the user does: the item made active
// and Return pressed. m_bChosen tells whether it was there and enabled; any other menu is closed.

#include "CMenuEx.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

class MenuChoice
{
public:
    explicit MenuChoice(UINT nCommand) : m_nCommand(nCommand)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Pick(); });
        m_timer.start(20);
    }
    bool m_bChosen = false;
    bool m_bSeen = false; // a menu opened

private:
    void Pick()
    {
        auto* pMenu = qobject_cast<CMenuEx*>(QApplication::activePopupWidget());
        if (!pMenu)
            return;
        m_timer.stop();
        m_bSeen = true;
        for (QAction* pAction : pMenu->actions())
        {
            if (CMenuEx::GetCommandId(pAction) == m_nCommand && pAction->isEnabled())
            {
                m_bChosen = true;
                pMenu->setActiveAction(pAction);
                QTest::keyClick(pMenu, Qt::Key_Return);
                return;
            }
        }
        pMenu->close();
    }

    UINT m_nCommand;
    QTimer m_timer;
};
