#pragma once
// The resource layout shared by every language: the string ids, the menus with their command ids
// and the dialog templates with their controls, each bound to a symbolic name and a text key.

#include <string>
#include <vector>

namespace resgen
{

struct RES_STRING_DEF
{
    unsigned int nId = 0;
    std::string strName; // also the text key
};

struct RES_MENU_ITEM_DEF
{
    enum Kind
    {
        Item,
        Popup,
        Separator
    };
    Kind nKind = Item;
    unsigned int nId = 0; // commands only
    std::string strName;  // command name (header constant and text key) or popup text key
    std::vector<RES_MENU_ITEM_DEF> items; // popups only
};

struct RES_MENU_DEF
{
    unsigned int nId = 0;
    std::string strName;
    std::vector<RES_MENU_ITEM_DEF> items;
};

struct RES_CONTROL_DEF
{
    unsigned int nId = 0;
    std::string strName;
    bool bText = false; // the control's text comes from the language; key DIALOG.CONTROL
};

struct RES_DIALOG_DEF
{
    unsigned int nId = 0;
    std::string strName;
    bool bCaption = false; // the caption's text key is the dialog's name
    std::vector<RES_CONTROL_DEF> controls;
};

// One text a language must supply, in layout order.
struct RES_TEXT_KEY
{
    std::string strKey;
    int nLine = 0; // where the layout asks for it
};

class CResLayout
{
public:
    // Parses the layout file; false with a message naming file and line on any fault.
    bool Load(const std::string& strPath, std::string& strError);

    const std::vector<RES_STRING_DEF>& Strings() const { return m_strings; }
    const std::vector<RES_MENU_DEF>& Menus() const { return m_menus; }
    const std::vector<RES_DIALOG_DEF>& Dialogs() const { return m_dialogs; }
    const std::vector<RES_TEXT_KEY>& TextKeys() const { return m_textKeys; }

    static std::string ControlKey(const RES_DIALOG_DEF& dialog, const RES_CONTROL_DEF& control)
    {
        return dialog.strName + "." + control.strName;
    }

private:
    std::vector<RES_STRING_DEF> m_strings;
    std::vector<RES_MENU_DEF> m_menus;
    std::vector<RES_DIALOG_DEF> m_dialogs;
    std::vector<RES_TEXT_KEY> m_textKeys;
};

} // namespace resgen
