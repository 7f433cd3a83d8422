#pragma once
// A loaded language resource module (resXXX.so) and the process-wide choice of the module that
// menus, dialog texts and strings are taken from.

#include "FrameworkExport.h"
#include "ResourceModule.h"
#include "os/StringTable.h"
#include "os/WinTypes.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QLibrary;

class LUMARCH_FRAMEWORK_EXPORT CResourceModule
{
public:
    struct MenuItem
    {
        UINT nFlags = MF_STRING;
        UINT nId = 0;
        QString strText;
        std::vector<MenuItem> items; // a popup's items
    };
    using Menu = std::vector<MenuItem>; // top-level items

    // Popups nested deeper than this are dropped: a module's tables are not trusted to be sane.
    static constexpr int s_nMaxMenuDepth = 16;

    CResourceModule();
    ~CResourceModule();
    CResourceModule(const CResourceModule&) = delete;
    CResourceModule& operator=(const CResourceModule&) = delete;

    // Loads the module at strPath; false (and nothing loaded) when the file cannot be loaded, has
    // no entry point, or its tables are missing or of another version.
    bool Load(const QString& strPath);
    // Forgets the module's tables; the file itself stays mapped until the process ends.
    void Unload();
    bool IsLoaded() const { return m_pTables != nullptr; }
    QString GetErrorString() const { return m_strError; }

    WORD GetLangId() const;
    // The string table, ready for os::CStringTable::Set.
    os::CStringTable::Table GetStringTable() const;
    std::optional<Menu> LoadMenu(UINT nId) const;
    // Empty when the dialog or control has no text.
    QString GetDialogText(UINT nDialogId, UINT nControlId) const;

    // The module resources are found in; null until the program chose one. Not owned.
    static CResourceModule* GetCurrent();
    static void SetCurrent(CResourceModule* pModule);

private:
    std::unique_ptr<QLibrary> m_pLibrary;
    const LUMARCH_RES_TABLES* m_pTables = nullptr;
    QString m_strError;
};
