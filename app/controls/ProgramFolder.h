#pragma once
// The program's folder: the resource modules, skin/, help/ and config.ini lie in it. It is the
// executable's folder unless start-up named another (tests and the gallery lay out their own).
// Every file the program loads from its folder is found through it, never through the current
// folder. QtCore only.

#include <QString>

// The folder, without a trailing separator.
QString GetProgramFolder();
// Makes strFolder the program folder; empty: the executable's folder again.
void SetProgramFolder(const QString& strFolder);
// GetProgramFolder() + "/" + strName.
QString ProgramFilePath(const QString& strName);
