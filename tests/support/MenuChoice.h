#pragma once
// Picks a command from the next popup menu that opens, as the user does: the item made active
// and Return pressed. m_bChosen tells whether it was there and enabled; any other menu is closed.
// m_offered keeps the menu's commands and whether each was enabled.

#include "CMenuEx.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <utility>
#include <vector>

class MenuChoice
{
public:
    // nCommand 0 chooses nothing: the menu is only read and closed.
    explicit MenuChoice(UINT nCommand) : m_nCommand(nCommand)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Pick(); });
        m_timer.start(20);
    }
    bool m_bChosen = false;
    bool m_bSeen = false; // a menu opened
    std::vector<std::pair<UINT, bool>> m_offered;

private:
    void Pick()
    {
        auto* pMenu = qobject_cast<CMenuEx*>(QApplication::activePopupWidget());
        if (!pMenu)
            return;
        m_timer.stop();
        m_bSeen = true;
        const QList<QAction*> actions = pMenu->actions();
        for (QAction* pAction : actions)
            m_offered.emplace_back(CMenuEx::GetCommandId(pAction), pAction->isEnabled());
        for (QAction* pAction : actions)
        {
            if (m_nCommand != 0 && CMenuEx::GetCommandId(pAction) == m_nCommand &&
                pAction->isEnabled())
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
