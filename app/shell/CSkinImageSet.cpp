#include "CSkinImageSet.h"

#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{

// The edges of the pieces along one axis: in the source (nImage pixels) and in the target.
struct AxisEdges
{
    std::vector<int> source;
    std::vector<int> target;
};

AxisEdges Edges(int nImage, int nDesigned, int nTarget, const SLICE_AXIS& axis)
{
    AxisEdges edges;
    edges.source.push_back(0);
    for (const int nCut : axis.cuts)
        edges.source.push_back(std::clamp(nCut, edges.source.back(), nImage));
    edges.source.push_back(nImage);
    const int nGrowth = nTarget - nDesigned;
    double dShares = 0.0;
    edges.target.push_back(0);
    for (std::size_t i = 1; i < edges.source.size(); ++i)
    {
        dShares += i - 1 < axis.shares.size() ? axis.shares[i - 1] : 0.0;
        const double dDesigned =
            nImage > 0 ? static_cast<double>(edges.source[i]) * nDesigned / nImage : 0.0;
        const int nEdge = static_cast<int>(std::lround(dDesigned + dShares * nGrowth));
        edges.target.push_back(std::clamp(nEdge, edges.target.back(), std::max(0, nTarget)));
    }
    // The last piece ends at the target's edge whatever the shares add up to.
    edges.target.back() = std::max(edges.target[edges.target.size() - 2], nTarget);
    return edges;
}

} // namespace

int CSkinImageSet::Load(const QString& strSkinFolder)
{
    const QStringList names = SkinStartupNames();
    const QDir folder(strSkinFolder);
    int nLoaded = 0;
    for (int i = 0; i < COUNT && i < names.size(); ++i)
    {
        m_images[i] = LoadSkinImage(folder.filePath(names[i]));
        if (!m_images[i].isNull())
            ++nLoaded;
    }
    m_bCreated = true;
    return nLoaded;
}

std::vector<std::pair<QRect, QRect>>
CSkinImageSet::SlicePieces(const QSize& szImage, const QSize& szDesigned, const QSize& szTarget,
                           const SLICE_AXIS& x, const SLICE_AXIS& y)
{
    const AxisEdges ex = Edges(szImage.width(), szDesigned.width(), szTarget.width(), x);
    const AxisEdges ey = Edges(szImage.height(), szDesigned.height(), szTarget.height(), y);
    std::vector<std::pair<QRect, QRect>> pieces;
    for (std::size_t j = 1; j < ey.source.size(); ++j)
    {
        for (std::size_t i = 1; i < ex.source.size(); ++i)
        {
            const QRect rcSource(QPoint(ex.source[i - 1], ey.source[j - 1]),
                                 QPoint(ex.source[i] - 1, ey.source[j] - 1));
            const QRect rcTarget(QPoint(ex.target[i - 1], ey.target[j - 1]),
                                 QPoint(ex.target[i] - 1, ey.target[j] - 1));
            if (!rcSource.isEmpty() && !rcTarget.isEmpty())
                pieces.emplace_back(rcSource, rcTarget);
        }
    }
    return pieces;
}

void CSkinImageSet::DrawSliced(QPainter& dc, const QImage& img, const QSize& szDesigned,
                               const QRect& rcTarget, const SLICE_AXIS& x, const SLICE_AXIS& y)
{
    for (const auto& [rcSource, rcPiece] :
         SlicePieces(SkinImageSize(img), szDesigned, rcTarget.size(), x, y))
        dc.drawImage(QRectF(rcPiece.translated(rcTarget.topLeft())), img,
                     SkinSourceRect(img, QRectF(rcSource)));
}

QImage CSkinImageSet::Sliced(const QImage& img, const QSize& szDesigned, const QSize& szTarget,
                             const SLICE_AXIS& x, const SLICE_AXIS& y)
{
    if (img.isNull() || szTarget.isEmpty())
        return {};
    QImage result(szTarget, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter dc(&result);
    dc.setCompositionMode(QPainter::CompositionMode_Source);
    DrawSliced(dc, img, szDesigned, QRect(QPoint(0, 0), szTarget), x, y);
    return result;
}

void CSkinImageSet::Release()
{
    for (QImage& img : m_images)
        img = QImage();
    m_bCreated = false;
}
