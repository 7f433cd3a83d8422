#pragma once
// The 17 skin images the application loads once at start-up and every window draws with: the
// main window's bands and the tile frames of the lists, read for the densest screen
// (SkinImageFile.h). Owned by the application. A missing file leaves its image null; drawing it
// is then skipped.

#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <utility>
#include <vector>

class QPainter;

// One axis of a picture stretched in pieces: the cuts between the pieces, in the picture's
// pixels and ascending, and each piece's share of the growth (one more share than cuts, adding
// up to 1). A share of 0 keeps a piece as drawn: corners, bands, a separator.
struct SLICE_AXIS
{
    std::vector<int> cuts;
    std::vector<double> shares;
};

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

    // The pieces of a picture of szImage drawn into a target of szTarget, each source
    // rectangle with its target rectangle, in logical pixels. szDesigned is the picture's size on
    // the screen before any growth (its size times the screen scale); what the target has more (or
    // less) goes to the pieces by their shares.
    static std::vector<std::pair<QRect, QRect>>
    SlicePieces(const QSize& szImage, const QSize& szDesigned, const QSize& szTarget,
                const SLICE_AXIS& x, const SLICE_AXIS& y);
    // Draws img so into rcTarget.
    static void DrawSliced(QPainter& dc, const QImage& img, const QSize& szDesigned,
                           const QRect& rcTarget, const SLICE_AXIS& x, const SLICE_AXIS& y);
    // img so stretched to szTarget, as a picture of its own (the window's shape is cut from it).
    static QImage Sliced(const QImage& img, const QSize& szDesigned, const QSize& szTarget,
                         const SLICE_AXIS& x, const SLICE_AXIS& y);

    bool IsCreated() const { return m_bCreated; }
    // Null when the file was missing or unreadable, and before Load.
    const QImage& Image(Index nIndex) const { return m_images[nIndex]; }

private:
    std::array<QImage, COUNT> m_images;
    bool m_bCreated = false;
};
