/*
 * Readers take a reference to the current immutable table under a mutex and search it after
 * unlocking, while a writer swaps in a whole new table.
 */
#include "StringTable.h"

#include <memory>
#include <mutex>

namespace os
{

namespace
{
std::mutex& TableMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}
std::shared_ptr<const CStringTable::Table>& TablePtr()
{
    static std::shared_ptr<const CStringTable::Table> s_pTable;
    return s_pTable;
}
} // namespace

void CStringTable::Set(Table table)
{
    auto pTable = std::make_shared<const Table>(std::move(table));
    const std::lock_guard lock(TableMutex());
    TablePtr() = std::move(pTable);
}

QString CStringTable::Load(UINT nId)
{
    std::shared_ptr<const Table> pTable;
    {
        const std::lock_guard lock(TableMutex());
        pTable = TablePtr();
    }
    // Null until the first Set, so a lookup before then gives an empty string.
    if (!pTable)
        return {};
    const auto it = pTable->find(nId);
    return it == pTable->end() ? QString() : it->second;
}

} // namespace os
