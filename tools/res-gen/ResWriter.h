#pragma once
// Writes the C++ source of one resource module and the header of every resource id.

#include "CResLayout.h"
#include "CResTexts.h"

#include <string>

namespace resgen
{

// The source of a module: the tables of framework/ResourceModule.h over texts (already checked
// against the layout) and the exported entry point.
std::string ModuleSource(const CResLayout& layout, const CResTexts& texts);

// The header of every id in the layout, each constant commented with its English text, and the
// lists of string, menu and dialog text ids that every module holds.
std::string IdsHeader(const CResLayout& layout, const CResTexts& english);

// A C string literal of UTF-8 text: quotes, backslashes, control and non-ASCII bytes escaped in
// octal, which never runs into a following character.
std::string CLiteral(const std::string& strText);

} // namespace resgen
