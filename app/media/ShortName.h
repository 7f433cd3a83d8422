#pragma once
// Upper-case 8.3 names for the nodes of a compilation.

#include <QString>

class CFileNode;

// The 8.3 name of strName: up to eight characters of base and three of extension, upper case,
// with a numeric tail ("~1", or "_1" when bUnderscore is set) when the name had to be shortened
// or changed. When pParent has folder contents the tail is counted up until no other child
// (pNode excepted) has the name in the alt form bUnderscore selects. Empty when no name can be
// made: ".", "..", an empty name, 256 characters or more, or no free number up to 9999999.
QString MakeShortName(const QString& strName, CFileNode* pParent, const CFileNode* pNode,
                      bool bUnderscore);

// The upper-case form of a name, one character for each character (no expansion such as
// "ß" to "SS": disc names keep their length).
QString UpperCaseName(const QString& strName);
