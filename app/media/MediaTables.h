#pragma once
// The supported formats: three constant tables of {format code, extension, type name}.
// Extensions are compared case-insensitively with the text after the last dot of a name.

#include "os/WinTypes.h"

#include <QString>
#include <QStringView>

#include <span>

struct MediaFormat
{
    INT nCode;
    const char* pszExtension;
    const char* pszTypeName;
};

// Photo codes are what the image loader receives; video and audio codes only pick a type name.
std::span<const MediaFormat> PhotoFormats();
std::span<const MediaFormat> VideoFormats();
std::span<const MediaFormat> AudioFormats();

// The text after the last dot of the path's last component; empty when it has no dot.
QString GetExtension(const QString& strPath);

// The entry of the table whose extension equals strExtension (case-insensitive), else null.
const MediaFormat* FindFormatByExtension(std::span<const MediaFormat> table,
                                         QStringView strExtension);

// Format code of the table entry matching the path's extension, else 0.
INT GetPhotoFormat(const QString& strPath);
INT GetVideoFormat(const QString& strPath);
INT GetAudioFormat(const QString& strPath);

// The item type a name gives (MediaItem.h): photo or video for an extension of the tables of at
// most 4 characters, the drive type for the empty name (My Computer), else not shown. Audio
// files are not shown; folders are classified by what lies below them, not by name.
INT ClassifyFileName(const QString& strName);
