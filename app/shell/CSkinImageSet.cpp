/*
 * Fills the image array by pairing each start-up name with the index at the same position,
 * stopping at the shorter of the two.
 */
#include "CSkinImageSet.h"

#include "controls/SkinCatalog.h"

#include <QDir>

int CSkinImageSet::Load(const QString& strSkinFolder)
{
    const QStringList names = SkinStartupNames();
    const QDir folder(strSkinFolder);
    int nLoaded = 0;
    for (int i = 0; i < COUNT && i < names.size(); ++i)
    {
        m_images[i] = QImage(folder.filePath(names[i]));
        if (!m_images[i].isNull())
            ++nLoaded;
    }
    // Set even when no file loaded.
    m_bCreated = true;
    return nLoaded;
}

void CSkinImageSet::Release()
{
    for (QImage& img : m_images)
        img = QImage();
    m_bCreated = false;
}
