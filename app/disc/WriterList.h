#pragma once
// The writers offered in the writer list (combo box 1012): every writable device of the burn
// engine that is not an image-file writer, in device order.

#include "brenix/BrenixTypes.h"

#include <QString>

#include <vector>

struct WRITER_ENTRY
{
    QString strText; // "%s (%s) (NAME)", empty when the capabilities cannot be read
    brenix::BX_DEVICE_TYPE dev = -1;
};

// The list entry text of a writer: the capabilities' first and fourth text and the drive name;
// the parentheses stay when the fourth text is empty.
QString WriterEntryText(const brenix::DRIVE_CAPS& caps, const QString& strDrive);

std::vector<WRITER_ENTRY> EnumerateWriterEntries();

// The device node of a real drive ("/dev/sr0"); empty for an emulated writer or when the
// capabilities cannot be read.
QString WriterDeviceNode(brenix::BX_DEVICE_TYPE dev);
