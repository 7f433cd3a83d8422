#pragma once
// Checks of a language's texts against the layout and the English texts, so that a module that
// would miss a text, carry an empty one or break a format call is never built.

#include "CResLayout.h"
#include "CResTexts.h"

#include <string>
#include <vector>

namespace resgen
{

// The printf conversions of a text in order ("%s", "%4d", "%.1f"); "%%" and a "%" that starts
// no conversion are literal text.
std::vector<std::string> FormatSpecifiers(const std::string& strText);

// The menu accelerators of a text: each "&" that is not part of "&&".
int AcceleratorCount(const std::string& strText);

// Every fault of texts, one message each: a layout key without text or with an empty one, a
// key the layout does not know, conversions or accelerators that differ from English.
std::vector<std::string> CheckTexts(const CResLayout& layout, const CResTexts& texts,
                                    const CResTexts& english);

} // namespace resgen
