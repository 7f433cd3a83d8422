#pragma once
// Before a disc is erased, the file systems the desktop mounted from it are unmounted through
// UDisks2 (org.freedesktop.UDisks2.Filesystem.Unmount over the system D-Bus). Failures change
// nothing: no bus, no UDisks2, a device UDisks2 does not know, nothing mounted, a refusal.

#include <QString>

namespace os
{

// The UDisks2 object of a block device node ("/dev/sr0", links followed):
// /org/freedesktop/UDisks2/block_devices/ with the kernel name, characters other than ASCII
// letters and digits written as "_XX" (hex); empty for anything that is not below /dev.
QString UDisksBlockObjectPath(const QString& strDevice);

// Unmounts every mount UDisks2 lists for the device's file system. True when something was
// unmounted.
bool DismountVolume(const QString& strDevice);

} // namespace os
