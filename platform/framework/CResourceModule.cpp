/*
 * Loads a language module, asks its entry point for the resource tables and keeps a pointer to
 * them. The getters search or convert these tables on each call and copy texts into QString, so
 * their results do not point into the module. With nothing loaded they return 0, an empty value or
 * nullopt. One instance can be made current for the whole process through an atomic pointer.
 */
#include "CResourceModule.h"

#include <QLibrary>

#include <atomic>

namespace
{

QString FromUtf8(const char* pszText)
{
    return pszText ? QString::fromUtf8(pszText) : QString();
}

// Converts items; a null item array with a count is treated as empty.
std::vector<CResourceModule::MenuItem> ConvertItems(const LUMARCH_RES_MENUITEM* pItems,
                                                    uint32_t nItems, int nDepth)
{
    std::vector<CResourceModule::MenuItem> items;
    // Top-level items have depth 0, so depths 0 to 16 are converted. A popup at depth 16 keeps its
    // own entry but gets no items. The limit also ends the recursion when a popup's items lead
    // back to itself.
    if (!pItems || nDepth > CResourceModule::s_nMaxMenuDepth)
        return items;
    items.reserve(nItems);
    for (uint32_t i = 0; i < nItems; ++i)
    {
        const LUMARCH_RES_MENUITEM& src = pItems[i];
        CResourceModule::MenuItem item;
        item.nFlags = src.nFlags;
        // Popups and separators get id 0 whatever the table says.
        item.nId = (src.nFlags & (MF_POPUP | MF_SEPARATOR)) ? 0 : src.nId;
        if (!(src.nFlags & MF_SEPARATOR))
            item.strText = FromUtf8(src.pszText);
        if (src.nFlags & MF_POPUP)
            item.items = ConvertItems(src.pItems, src.nItems, nDepth + 1);
        items.push_back(std::move(item));
    }
    return items;
}

std::atomic<CResourceModule*> s_pCurrent{nullptr};

} // namespace

CResourceModule::CResourceModule() = default;

CResourceModule::~CResourceModule()
{
    Unload();
}

bool CResourceModule::Load(const QString& strPath)
{
    // Comes first, so a failed Load leaves the earlier module forgotten too. If this module was
    // current, it no longer is, and even a successful reload needs a new SetCurrent.
    Unload();
    auto pLibrary = std::make_unique<QLibrary>(strPath);
    if (!pLibrary->load())
    {
        m_strError = pLibrary->errorString();
        return false;
    }
    auto pfnTables =
        reinterpret_cast<PFN_LUMARCH_RES_TABLES>(pLibrary->resolve(LUMARCH_RES_ENTRY_NAME));
    const LUMARCH_RES_TABLES* pTables = pfnTables ? pfnTables() : nullptr;
    // The version is compared before any other field of the tables is used. A null result from the
    // entry point is reported with the version message as well.
    if (!pTables || pTables->nVersion != LUMARCH_RES_VERSION)
    {
        m_strError = !pfnTables
                         ? QStringLiteral("no entry point %1").arg(LUMARCH_RES_ENTRY_NAME)
                         : QStringLiteral("no tables of version %1").arg(LUMARCH_RES_VERSION);
        return false;
    }
    m_pLibrary = std::move(pLibrary);
    m_pTables = pTables;
    m_strError.clear();
    return true;
}

void CResourceModule::Unload()
{
    // Keeps GetCurrent from returning a module without tables or one being destroyed; if another
    // module is current, it stays so.
    if (s_pCurrent.load() == this)
        s_pCurrent.store(nullptr);
    m_pTables = nullptr;
    // The module stays mapped until the process ends: another CResourceModule, a string table
    // or a menu may still point into it, and Qt 6.4 does not keep unloads of one file counted.
    m_pLibrary.reset();
}

WORD CResourceModule::GetLangId() const
{
    return m_pTables ? m_pTables->wLangId : 0;
}

os::CStringTable::Table CResourceModule::GetStringTable() const
{
    os::CStringTable::Table table;
    if (!m_pTables || !m_pTables->pStrings)
        return table;
    table.reserve(m_pTables->nStrings);
    // When an id occurs twice, the later text replaces the earlier one.
    for (uint32_t i = 0; i < m_pTables->nStrings; ++i)
        table[m_pTables->pStrings[i].nId] = FromUtf8(m_pTables->pStrings[i].pszText);
    return table;
}

std::optional<CResourceModule::Menu> CResourceModule::LoadMenu(UINT nId) const
{
    if (!m_pTables || !m_pTables->pMenus)
        return std::nullopt;
    // The first menu with the id wins. One without items gives an empty Menu, which differs from
    // nullopt for an unknown id.
    for (uint32_t i = 0; i < m_pTables->nMenus; ++i)
    {
        const LUMARCH_RES_MENU& menu = m_pTables->pMenus[i];
        if (menu.nId == nId)
            return ConvertItems(menu.pItems, menu.nItems, 0);
    }
    return std::nullopt;
}

QString CResourceModule::GetDialogText(UINT nDialogId, UINT nControlId) const
{
    if (!m_pTables || !m_pTables->pDialogTexts)
        return {};
    for (uint32_t i = 0; i < m_pTables->nDialogTexts; ++i)
    {
        const LUMARCH_RES_DIALOGTEXT& text = m_pTables->pDialogTexts[i];
        // Both ids must match, and the first hit ends the search; a null text there gives the same
        // empty string as no hit.
        if (text.nDialogId == nDialogId && text.nControlId == nControlId)
            return FromUtf8(text.pszText);
    }
    return {};
}

CResourceModule* CResourceModule::GetCurrent()
{
    return s_pCurrent.load();
}

void CResourceModule::SetCurrent(CResourceModule* pModule)
{
    s_pCurrent.store(pModule);
}
