/*
 * Loads a resource library through CResourceModule and checks the strings, menus and dialog texts
 * read from it, then two loads that must fail, then the static current-module pointer. The first
 * test's expected values repeat the tables compiled into the test library, so the two have to
 * change together.
 */
#include "GlazeryTestSupport.h"
#include "framework/CResourceModule.h"

#include <gtest/gtest.h>

namespace
{

TEST(ResourceModule, LoadsStringsMenusAndDialogTexts)
{
    CResourceModule module;
    ASSERT_TRUE(module.Load(glazerytest::TestResourceModulePath()))
        << qPrintable(module.GetErrorString());
    EXPECT_EQ(module.GetLangId(), 0x0409);

    const os::CStringTable::Table table = module.GetStringTable();
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at(101), QStringLiteral("Burn"));
    // The literal is split because a hex escape takes every hex digit after it, so an "e" right
    // behind \x9F would become part of the escape.
    EXPECT_EQ(table.at(102), QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                               "e"));
    // An empty text still counts as an entry: id 103 is one of the three in the size check.
    EXPECT_TRUE(table.at(103).isEmpty());

    const auto menu = module.LoadMenu(100);
    ASSERT_TRUE(menu.has_value());
    ASSERT_EQ(menu->size(), 3u);
    EXPECT_EQ((*menu)[1].strText, QStringLiteral("Edit"));
    EXPECT_TRUE((*menu)[1].nFlags & MF_POPUP);
    const auto& edit = (*menu)[1].items;
    ASSERT_EQ(edit.size(), 3u);
    EXPECT_EQ(edit[0].nId, 203u);
    EXPECT_TRUE(edit[0].nFlags & MF_CHECKED);
    EXPECT_TRUE(edit[1].nFlags & MF_GRAYED);
    ASSERT_EQ(edit[2].items.size(), 2u);
    EXPECT_EQ(edit[2].items[1].strText, QStringLiteral("By date"));
    EXPECT_TRUE((*menu)[0].items[1].nFlags & MF_SEPARATOR);
    EXPECT_FALSE(module.LoadMenu(999).has_value());

    EXPECT_EQ(module.GetDialogText(500, 0), QStringLiteral("Erase disc"));
    EXPECT_EQ(module.GetDialogText(500, 1001), QStringLiteral("Quick erase"));
    EXPECT_TRUE(module.GetDialogText(500, 1002).isEmpty());
}

TEST(ResourceModule, RefusesMissingFilesAndLibrariesWithoutTables)
{
    CResourceModule module;
    EXPECT_FALSE(module.Load(QStringLiteral("/nonexistent/resXXX.so")));
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_FALSE(module.GetErrorString().isEmpty());

    // The same object is loaded again after a failure. Its getters must then answer with an empty
    // table and no menu.
    EXPECT_FALSE(module.Load(QStringLiteral(GLAZERY_LIBRARY_FILE)));
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_TRUE(module.GetStringTable().empty());
    EXPECT_FALSE(module.LoadMenu(100).has_value());
}

TEST(ResourceModule, CurrentModuleIsForgottenWhenUnloaded)
{
    {
        CResourceModule module;
        ASSERT_TRUE(module.Load(glazerytest::TestResourceModulePath()));
        CResourceModule::SetCurrent(&module);
        EXPECT_EQ(CResourceModule::GetCurrent(), &module);
    }
    // The module was destroyed at the closing brace, so a pointer still registered here would
    // dangle.
    EXPECT_EQ(CResourceModule::GetCurrent(), nullptr);
}

} // namespace
