#pragma once
// The string table of the interface language: string id to text. The resource module loader
// fills it at start-up; everything else only reads it.

#include "WinTypes.h"

#include <QString>

#include <unordered_map>

namespace os
{

class CStringTable
{
public:
    using Table = std::unordered_map<UINT, QString>;

    // Replaces the whole table; safe against concurrent readers.
    static void Set(Table table);
    // The text of an id; empty when the table has no such id.
    static QString Load(UINT nId);
};

// The text of string nId of the interface language.
inline QString LoadResString(UINT nId)
{
    return CStringTable::Load(nId);
}

} // namespace os
