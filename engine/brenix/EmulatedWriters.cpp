#include "EmulatedWriters.h"

#include "MediumTable.h"

#include <QDir>
#include <QFileInfo>

namespace brenix
{

namespace
{

bool IsValidName(const QString& strName)
{
    if (strName.isEmpty() || strName.size() > 32)
        return false;
    for (QChar ch : strName)
    {
        if (!(ch.isLetterOrNumber() || ch == QLatin1Char('-') || ch == QLatin1Char('_') ||
              ch == QLatin1Char('.')))
            return false;
    }
    return true;
}

} // namespace

std::vector<EmulatedWriterSpec> ParseEmulatedWriters(const QString& strSpec, QStringList* pRejected)
{
    std::vector<EmulatedWriterSpec> writers;
    auto reject = [pRejected](const QString& strEntry, const char* pszWhy)
    {
        if (pRejected)
            pRejected->append(strEntry + QStringLiteral(": ") + QLatin1String(pszWhy));
    };

    const QStringList entries = strSpec.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& strRaw : entries)
    {
        const QString strEntry = strRaw.trimmed();
        if (strEntry.isEmpty())
            continue;
        const QStringList fields = strEntry.split(QLatin1Char(','));
        const qsizetype nEq = fields.front().indexOf(QLatin1Char('='));
        if (nEq <= 0)
        {
            reject(strEntry, "expected NAME=PATH first");
            continue;
        }
        EmulatedWriterSpec writer;
        writer.strName = fields.front().left(nEq).trimmed();
        const QString strPath = fields.front().mid(nEq + 1).trimmed();
        if (!IsValidName(writer.strName))
        {
            reject(strEntry, "bad writer name");
            continue;
        }
        if (strPath.isEmpty())
        {
            reject(strEntry, "empty image path");
            continue;
        }
        writer.strPath = QDir::cleanPath(QDir::current().absoluteFilePath(strPath));

        bool bOk = true;
        bool bCapacity = false;
        ULONGLONG nCapacityBytes = 0;
        for (qsizetype i = 1; i < fields.size() && bOk; ++i)
        {
            const QString strField = fields.at(i).trimmed();
            const qsizetype nAt = strField.indexOf(QLatin1Char('='));
            const QString strKey = strField.left(nAt).trimmed().toLower();
            const QString strValue = nAt < 0 ? QString() : strField.mid(nAt + 1).trimmed();
            if (strKey == QLatin1String("profile"))
            {
                const uint nProfile = strValue.toUInt(&bOk, 0);
                bOk = bOk && IsRecordableProfile(nProfile);
                writer.nProfile = nProfile;
            }
            else if (strKey == QLatin1String("capacity"))
            {
                nCapacityBytes = strValue.toULongLong(&bOk, 0);
                bCapacity = true;
            }
            else
            {
                bOk = false;
            }
        }
        if (!bOk)
        {
            reject(strEntry, "bad profile, capacity or unknown key");
            continue;
        }
        const ULONGLONG nBlocks =
            bCapacity ? nCapacityBytes / 2048 : NominalCapacityBlocks(writer.nProfile);
        // Block addresses are 32-bit signed on the disc side.
        if (nBlocks < kMinEmulatedCapacityBlocks || nBlocks > 0x7FFFFFF0ULL)
        {
            reject(strEntry, "capacity out of range");
            continue;
        }
        writer.nCapacityBlocks = static_cast<DWORD>(nBlocks);
        if (QFileInfo(writer.strPath).isDir())
        {
            reject(strEntry, "image path is a folder");
            continue;
        }
        bool bDuplicate = false;
        for (const EmulatedWriterSpec& other : writers)
        {
            bDuplicate = bDuplicate ||
                         other.strName.compare(writer.strName, Qt::CaseInsensitive) == 0 ||
                         other.strPath == writer.strPath;
        }
        if (bDuplicate)
        {
            reject(strEntry, "name or image used twice");
            continue;
        }
        writers.push_back(writer);
    }
    return writers;
}

} // namespace brenix
