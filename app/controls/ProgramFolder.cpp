/*
 * Builds file paths on one process-wide folder string, read anew at each call; while it is empty
 * the executable's folder serves, and a chosen folder is stored absolute so later working
 * directory changes do not move it.
 */
#include "controls/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace
{

QString& ChosenFolder()
{
    static QString s_strFolder;
    return s_strFolder;
}

} // namespace

QString GetProgramFolder()
{
    const QString& strChosen = ChosenFolder();
    return strChosen.isEmpty() ? QCoreApplication::applicationDirPath() : strChosen;
}

void SetProgramFolder(const QString& strFolder)
{
    ChosenFolder() = strFolder.isEmpty() ? QString() : QDir(strFolder).absolutePath();
}

QString ProgramFilePath(const QString& strName)
{
    return GetProgramFolder() + QLatin1Char('/') + strName;
}
