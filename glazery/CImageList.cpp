/*
 * Keeps pixmaps of one size in a vector whose positions are the image indices. Create must come
 * before Add, which otherwise returns -1; indices stay valid until Create or DeleteImageList
 * empties the list.
 */
#include "CImageList.h"

#include <QPainter>

CImageList::CImageList() = default;

CImageList::~CImageList() = default;

bool CImageList::Create(int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return false;
    m_images.clear();
    m_size = CSize(cx, cy);
    m_bCreated = true;
    return true;
}

void CImageList::DeleteImageList()
{
    m_images.clear();
    m_bCreated = false;
}

int CImageList::Add(const QPixmap& image)
{
    if (!m_bCreated || image.isNull())
        return -1;
    const QSize size = m_size.ToQSize();
    // The aspect ratio is not kept: a 32 x 16 image in a 16 x 16 list is squeezed to half its
    // width.
    m_images.push_back(image.size() == size
                           ? image
                           : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return GetImageCount() - 1;
}

bool CImageList::GetImageInfo(int nImage, CRect* pRect) const
{
    if (nImage < 0 || nImage >= GetImageCount())
        return false;
    if (pRect)
        *pRect = CRect(0, 0, m_size.cx, m_size.cy);
    return true;
}

void CImageList::Draw(QPainter* pDC, int nImage, CPoint pt) const
{
    if (pDC && nImage >= 0 && nImage < GetImageCount())
        pDC->drawPixmap(pt.x, pt.y, m_images[static_cast<size_t>(nImage)]);
}
