#pragma once
// Names as a disc's tree records them, as text.

#include <QString>

namespace morvane
{

// UTF-8, as Lumarch and most burners write names; a name that is not valid UTF-8 (other
// burners write Latin-1) is read as Latin-1, byte by byte, so that names that differ on the
// disc stay different instead of all becoming replacement characters.
QString DiscNameText(const char* pszName);

} // namespace morvane
