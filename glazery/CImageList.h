#pragma once
// A list of same-sized images addressed by index, as menus and lists draw their icons from.

#include "GlazeryExport.h"
#include "os/WinGeometry.h"

#include <QPixmap>

#include <vector>

class QPainter;

class GLAZERY_EXPORT CImageList
{
public:
    CImageList();
    ~CImageList();

    // Starts an empty list of cx x cy images; false for a size that is not positive.
    bool Create(int cx, int cy);
    void DeleteImageList();
    // Non-null once the list was created.
    const void* GetSafeHandle() const { return m_bCreated ? this : nullptr; }

    // Adds an image, scaled to the list's size when it differs; its index, or -1.
    int Add(const QPixmap& image);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    // The image's rectangle (0, 0, cx, cy); false for an index out of range.
    bool GetImageInfo(int nImage, CRect* pRect) const;
    void Draw(QPainter* pDC, int nImage, CPoint pt) const;

private:
    bool m_bCreated = false;
    CSize m_size;
    std::vector<QPixmap> m_images;
};
