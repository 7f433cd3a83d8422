/*
 * Reads a line-based resource layout into lists of strings, menus and dialogs, and gathers the
 * text keys that each language has to supply. CResLayout::Load empties its lists and lends them to
 * a CParser, which fills them line by line and stops at the first fault with a message giving file
 * and line. Unindented lines open a statement, and indented ones belong to the menu or dialog
 * opened last, so the order of lines matters. Two checks span all statements: a name keeps one
 * number throughout, and a text key appears once.
 */
#include "CResLayout.h"

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace resgen
{

namespace
{

// Accepts what C accepts as an identifier: letters, digits and underscores, with no digit first.
// The casts are needed because the character functions are undefined for negative values, which a
// plain char can hold.
bool IsName(const std::string& str)
{
    if (str.empty() || !(std::isalpha(static_cast<unsigned char>(str[0])) || str[0] == '_'))
        return false;
    for (char c : str)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// Accepts decimal ids from 1 to 65535 and leaves nId alone on failure. The limit of five digits
// keeps the sum far from overflow, since 99999 is the most it can reach before the range check.
// Leading zeros count towards the limit: 00042 is 42, but 000042 is refused.
bool ParseId(const std::string& str, unsigned int& nId)
{
    if (str.empty() || str.size() > 5)
        return false;
    unsigned long nValue = 0;
    for (char c : str)
    {
        if (c < '0' || c > '9')
            return false;
        nValue = nValue * 10 + static_cast<unsigned long>(c - '0');
    }
    if (nValue == 0 || nValue > 0xFFFF)
        return false;
    nId = static_cast<unsigned int>(nValue);
    return true;
}

// Parses one file. It appends straight to the caller's vectors, so after a fault they hold what
// was accepted before it. The line counter and the sets of used ids are not reset between calls,
// so each file needs a new parser.
class CParser
{
public:
    CParser(std::string strPath, std::vector<RES_STRING_DEF>& strings,
            std::vector<RES_MENU_DEF>& menus, std::vector<RES_DIALOG_DEF>& dialogs,
            std::vector<RES_TEXT_KEY>& keys)
        : m_strPath(std::move(strPath)), m_strings(strings), m_menus(menus), m_dialogs(dialogs),
          m_keys(keys)
    {
        // Predefined by the platform headers; the layout may use them, never redefine them.
        m_names["IDOK"] = 1;
        m_names["IDCANCEL"] = 2;
    }

    bool Parse(std::istream& in, std::string& strError)
    {
        std::string strLine;
        while (std::getline(in, strLine))
        {
            ++m_nLine;
            // The file is opened in binary mode, so lines ending in CR LF still carry the CR here.
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
            // Checked before comments are skipped, so a tab inside a comment is refused as well.
            if (strLine.find('\t') != std::string::npos)
                return Fail("tabs are not allowed; indent with spaces", strError);
            // No such position means that the line is empty or all spaces. A # starts a comment
            // only as the first character after the indentation; later in a line it is part of an
            // ordinary word.
            const size_t nIndent = strLine.find_first_not_of(' ');
            if (nIndent == std::string::npos || strLine[nIndent] == '#')
                continue;
            std::istringstream words(strLine.substr(nIndent));
            std::vector<std::string> tokens;
            for (std::string strWord; words >> strWord;)
                tokens.push_back(strWord);
            if (!ParseLine(static_cast<int>(nIndent), tokens, strError))
                return false;
        }
        return true;
    }

private:
    // The block that an indented line belongs to. None makes any indented line an error.
    enum Context
    {
        None,
        Menu,
        Dialog
    };

    // Returns false in every case, so that callers can report a fault and leave in one statement.
    bool Fail(const std::string& strWhat, std::string& strError) const
    {
        strError = m_strPath + ":" + std::to_string(m_nLine) + ": " + strWhat;
        return false;
    }

    // A name stands for one value everywhere (IDOK in every dialog, say).
    bool BindName(const std::string& strName, unsigned int nId, std::string& strError)
    {
        if (!IsName(strName))
            return Fail("bad name '" + strName + "'", strError);
        // emplace leaves an existing entry alone, so binding the same pair again is harmless while
        // a different number is refused: IDOK with 1 passes in any dialog, IDOK with 5 fails. The
        // reverse is not checked, and two names may share a number.
        const auto [it, bInserted] = m_names.emplace(strName, nId);
        if (!bInserted && it->second != nId)
            return Fail("name " + strName + " already stands for " + std::to_string(it->second),
                        strError);
        return true;
    }

    // Keys from strings, popups, menu items, captions and controls share one set. BindName
    // tolerates repetition but this does not, so a command name can appear in just one menu item
    // of the whole layout. The line is stored with the key for later messages.
    bool AddKey(const std::string& strKey, std::string& strError)
    {
        if (!m_keySet.insert(strKey).second)
            return Fail("text key " + strKey + " is used twice", strError);
        m_keys.push_back({strKey, m_nLine});
        return true;
    }

    bool ParseLine(int nIndent, const std::vector<std::string>& tokens, std::string& strError)
    {
        const std::string& strWord = tokens[0];
        if (nIndent == 0)
        {
            // Every unindented line closes the open block first. Only a menu or dialog that parses
            // fully opens a new one, so an indented line after a string statement is an error.
            m_context = None;
            if (strWord == "string")
                return ParseString(tokens, strError);
            if (strWord == "menu")
                return ParseMenu(tokens, strError);
            if (strWord == "dialog")
                return ParseDialog(tokens, strError);
            return Fail("unknown statement '" + strWord + "'", strError);
        }
        if (m_context == Menu)
            return ParseMenuItem(nIndent, tokens, strError);
        // The depth of the indentation has no meaning for controls, unlike for menu items.
        if (m_context == Dialog)
            return ParseControl(tokens, strError);
        return Fail("indented line outside a menu or dialog", strError);
    }

    bool ParseString(const std::vector<std::string>& tokens, std::string& strError)
    {
        RES_STRING_DEF def;
        if (tokens.size() != 3 || !ParseId(tokens[1], def.nId))
            return Fail("expected: string ID NAME", strError);
        def.strName = tokens[2];
        // Ids are unique within their own kind: a string and a menu may both use 100.
        if (!m_stringIds.insert(def.nId).second)
            return Fail("string " + tokens[1] + " is defined twice", strError);
        if (!BindName(def.strName, def.nId, strError) || !AddKey(def.strName, strError))
            return false;
        m_strings.push_back(def);
        return true;
    }

    bool ParseMenu(const std::vector<std::string>& tokens, std::string& strError)
    {
        RES_MENU_DEF def;
        if (tokens.size() != 3 || !ParseId(tokens[1], def.nId))
            return Fail("expected: menu ID NAME", strError);
        def.strName = tokens[2];
        if (!m_menuIds.insert(def.nId).second)
            return Fail("menu " + tokens[1] + " is defined twice", strError);
        if (!BindName(def.strName, def.nId, strError))
            return false;
        m_menus.push_back(std::move(def));
        m_context = Menu;
        m_stack.clear();
        // The bottom entry stands for the menu's top level and is not popped. The menu is stored
        // before its address is taken, because the local def ends with this call. Adding another
        // menu may move the stored ones, which is why the stack is rebuilt for each menu.
        m_stack.push_back({0, &m_menus.back().items});
        return true;
    }

    // Finds the parent list from the indentation alone. After a popup at 2, an item at 4 goes
    // inside it; a following item at 2 pops the popup, since 2 <= 2, and joins the menu itself.
    // Items open no level, so one at 6 after the one at 4 lands in the same popup.
    bool ParseMenuItem(int nIndent, const std::vector<std::string>& tokens, std::string& strError)
    {
        // Deeper indentation nests into the popup above; a popup's entry is popped before its
        // parent list grows, so the pointers on the stack stay valid.
        while (m_stack.size() > 1 && nIndent <= m_stack.back().first)
            m_stack.pop_back();
        std::vector<RES_MENU_ITEM_DEF>& container = *m_stack.back().second;
        RES_MENU_ITEM_DEF item;
        const std::string& strWord = tokens[0];
        if (strWord == "separator" && tokens.size() == 1)
        {
            item.nKind = RES_MENU_ITEM_DEF::Separator;
            container.push_back(item);
            return true;
        }
        if (strWord == "popup" && tokens.size() == 2)
        {
            item.nKind = RES_MENU_ITEM_DEF::Popup;
            item.strName = tokens[1];
            // A popup has no command id, so its key is checked for form and not bound to a number.
            if (!IsName(item.strName))
                return Fail("bad popup key '" + item.strName + "'", strError);
            if (!AddKey(item.strName, strError))
                return false;
            container.push_back(std::move(item));
            // The pointer must lead to the stored copy, as the local item has been moved from and
            // is about to end.
            m_stack.push_back({nIndent, &container.back().items});
            return true;
        }
        // An invalid id makes this condition false, so it ends in the general message below.
        if (strWord == "item" && tokens.size() == 3 && ParseId(tokens[1], item.nId))
        {
            item.nKind = RES_MENU_ITEM_DEF::Item;
            item.strName = tokens[2];
            if (!BindName(item.strName, item.nId, strError) || !AddKey(item.strName, strError))
                return false;
            container.push_back(std::move(item));
            return true;
        }
        return Fail("expected: popup KEY, item ID NAME or separator", strError);
    }

    bool ParseDialog(const std::vector<std::string>& tokens, std::string& strError)
    {
        RES_DIALOG_DEF def;
        if (tokens.size() < 3 || tokens.size() > 4 || !ParseId(tokens[1], def.nId) ||
            (tokens.size() == 4 && tokens[3] != "caption"))
            return Fail("expected: dialog ID NAME [caption]", strError);
        def.strName = tokens[2];
        def.bCaption = tokens.size() == 4;
        if (!m_dialogIds.insert(def.nId).second)
            return Fail("dialog " + tokens[1] + " is defined twice", strError);
        if (!BindName(def.strName, def.nId, strError))
            return false;
        // A dialog without the caption word asks no text of the languages, so it adds no key.
        if (def.bCaption && !AddKey(def.strName, strError))
            return false;
        m_dialogs.push_back(std::move(def));
        m_context = Dialog;
        // Control ids need to be unique only within their dialog, unlike the other id sets, which
        // last for the whole file.
        m_controlIds.clear();
        return true;
    }

    bool ParseControl(const std::vector<std::string>& tokens, std::string& strError)
    {
        // Control lines arrive here only while the context is Dialog, which is set after a dialog
        // has been stored, so the list is not empty.
        RES_DIALOG_DEF& dialog = m_dialogs.back();
        RES_CONTROL_DEF def;
        if (tokens[0] != "control" || tokens.size() < 3 || tokens.size() > 4 ||
            !ParseId(tokens[1], def.nId) || (tokens.size() == 4 && tokens[3] != "text"))
            return Fail("expected: control ID NAME [text]", strError);
        def.strName = tokens[2];
        def.bText = tokens.size() == 4;
        if (!m_controlIds.insert(def.nId).second)
            return Fail("control " + tokens[1] + " appears twice in " + dialog.strName, strError);
        if (!BindName(def.strName, def.nId, strError))
            return false;
        // The key carries the dialog's name, so IDOK with text in dialogs A and B gives A.IDOK and
        // B.IDOK and does not collide.
        if (def.bText && !AddKey(CResLayout::ControlKey(dialog, def), strError))
            return false;
        dialog.controls.push_back(def);
        return true;
    }

    std::string m_strPath;
    std::vector<RES_STRING_DEF>& m_strings;
    std::vector<RES_MENU_DEF>& m_menus;
    std::vector<RES_DIALOG_DEF>& m_dialogs;
    std::vector<RES_TEXT_KEY>& m_keys;
    int m_nLine = 0;
    Context m_context = None;
    // The open menu levels, outermost first: the indentation of the popup line and the list that
    // receives its entries.
    std::vector<std::pair<int, std::vector<RES_MENU_ITEM_DEF>*>> m_stack;
    // Shared by strings, menus, menu items, dialogs and controls.
    std::map<std::string, unsigned int> m_names;
    std::set<std::string> m_keySet;
    std::set<unsigned int> m_stringIds, m_menuIds, m_dialogIds, m_controlIds;
};

} // namespace

// Can be called again, as the earlier contents are dropped first, even when the new file cannot be
// opened. After false the lists may be partly filled and should not be used.
bool CResLayout::Load(const std::string& strPath, std::string& strError)
{
    m_strings.clear();
    m_menus.clear();
    m_dialogs.clear();
    m_textKeys.clear();
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
    {
        strError = strPath + ": cannot be read";
        return false;
    }
    CParser parser(strPath, m_strings, m_menus, m_dialogs, m_textKeys);
    return parser.Parse(in, strError);
}

} // namespace resgen
