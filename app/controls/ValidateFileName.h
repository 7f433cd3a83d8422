#pragma once
// The Windows rules for a file name, kept because the discs written here are read on Windows.

#include "os/WinTypes.h"

#include <QString>

// 0 when pszName is acceptable; -1 for a null or empty name or one of 256 characters or more;
// the code of the first forbidden character (below 0x20, " * / : < > ? \ |); 46 for dots only;
// -2 to -6 for CLOCK$, AUX, CON, NUL, PRN; 42 or 33 minus the digit's code for COM1-9 and
// LPT1-9. A device name counts with any extension; a name starting with a dot is acceptable.
int ValidateFileName(const char16_t* pszName);
int ValidateFileName(const QString& strName);
