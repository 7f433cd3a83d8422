/*
 * Asks the burn engine afresh on every call, so device handles, texts and nodes come from its
 * present device list and capabilities.
 */
#include "WriterList.h"

#include "brenix/Brenix.h"

QString WriterEntryText(const brenix::DRIVE_CAPS& caps, const QString& strDrive)
{
    // Passing all three texts in one call keeps a percent sign in a drive's name from being taken
    // for a placeholder.
    return QStringLiteral("%1 (%2) (%3)").arg(caps.strName, caps.strRevision, strDrive);
}

std::vector<WRITER_ENTRY> EnumerateWriterEntries()
{
    std::vector<WRITER_ENTRY> entries;
    const int nCount = brenix::GetDeviceCount();
    for (int i = 0; i < nCount; ++i)
    {
        const brenix::BX_DEVICE_TYPE dev = brenix::GetDevice(i);
        if (brenix::IsVirtualWriter(dev) || !brenix::IsWritableDevice(dev))
            continue;
        WRITER_ENTRY entry;
        entry.dev = dev;
        brenix::DRIVE_CAPS caps;
        // A writer whose capabilities fail is still listed, with its device set and its text
        // empty.
        if (brenix::GetDriveCapabilities(dev, caps) == brenix::BX_OK)
            entry.strText = WriterEntryText(caps, brenix::GetDriveLetter(dev));
        entries.push_back(std::move(entry));
    }
    return entries;
}

QString WriterDeviceNode(brenix::BX_DEVICE_TYPE dev)
{
    brenix::DRIVE_CAPS caps;
    if (brenix::GetDriveCapabilities(dev, caps) != brenix::BX_OK ||
        !caps.strDevice.startsWith(QLatin1String("/dev/")))
        return QString();
    return caps.strDevice;
}
