#pragma once
// The item data of every owner-drawn CMenuEx item.

#include <QString>

struct MenuItemRecord
{
    QString strCaption;
    int nPopup = 0;  // 1 when the item opens a submenu
    int nImage = -1; // index in the menu's image list, -1 for none
};
