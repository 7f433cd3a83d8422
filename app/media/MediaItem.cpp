#include "MediaItem.h"

#include <QImage>

MediaItem::MediaItem(INT nId, QString strPath, QString strName, INT nType)
    : m_nId(nId), m_strPath(std::move(strPath)), m_strName(std::move(strName)), m_nType(nType)
{
    if (m_strName.isEmpty())
        m_strName = NameFromPath(m_strPath, nType);
}

MediaItem::~MediaItem() = default;

QString MediaItem::NameFromPath(const QString& strPath, INT nType)
{
    if (nType == MEDIA_DRIVE)
        return strPath;
    return strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
}
