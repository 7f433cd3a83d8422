#pragma once
// The 17 skin images the application loads once at start-up and every window draws with: the
// main window's bands and the tile frames of the lists. Owned by the application. A missing file
// leaves its image null; drawing it is then skipped.

#include <QImage>
#include <QString>

#include <array>

class CSkinImageSet
{
public:
    // In loading order (SkinStartupNames()).
    enum Index
    {
        BG_TOP,
        BG_TOP2,
        BG_BOTTOM,
        LOGO,
        BG_MAIN,
        THUMB_FOLDER_BASE,
        THUMB_LANDSCAPE,
        THUMB_VIDEO,
        DRIVE,
        THUMB_FOLDER_LIGHT,
        THUMB_FOLDER_SEL,
        THUMB_FOLDER_NO_THUMB,
        THUMB_FOLDER_NO_THUMB_SEL,
        THUMB_PIC,
        THUMB_SEL,
        THUMB_PICPOR,
        THUMB_PICPOR_SEL,
        COUNT
    };

    // Loads every image from strSkinFolder (start-up passes SkinFolder(), the program folder's
    // skin). Returns how many files loaded.
    int Load(const QString& strSkinFolder);
    void Release();

    bool IsCreated() const { return m_bCreated; }
    // Null when the file was missing or unreadable, and before Load.
    const QImage& Image(Index nIndex) const { return m_images[nIndex]; }

private:
    std::array<QImage, COUNT> m_images;
    bool m_bCreated = false;
};
