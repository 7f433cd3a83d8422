#include "ThumbnailScale.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// Rows per piece of a picture nWidth pixels wide: the most that stay below kSerialPixels.
int RowsPerPiece(int nWidth)
{
    return std::max(1, static_cast<int>((kSerialPixels - 1) / std::max(1, nWidth)));
}

QImage SmallToRgb24(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    {
        QPainter painter(&white);
        painter.drawImage(0, 0, To32Bit(image));
    }
    return white.convertToFormat(QImage::Format_RGB888);
}

// The source rows [nTop, nTop + nRows) in a format whose pixels average directly.
QImage Piece(const QImage& image, int nTop, int nRows)
{
    return To32Bit(image.copy(0, nTop, image.width(), nRows));
}

// Area averaging. In units where a source pixel is nDst long and a target pixel nSrc long, both
// cover the same length, so every target pixel sums exactly nSrc units of weight per axis.
struct Cover
{
    int nFirst;       // the first source pixel the target pixel touches
    int nLast;        // the last one
    int nFirstWeight; // their weights; the pixels between weigh nDst each
    int nLastWeight;  // 0 when nLast is nFirst
};

std::vector<Cover> Covers(int nSrc, int nDst)
{
    std::vector<Cover> covers(static_cast<size_t>(nDst));
    for (int t = 0; t < nDst; ++t)
    {
        const long long nStart = static_cast<long long>(t) * nSrc;
        const long long nEnd = nStart + nSrc;
        Cover& cover = covers[static_cast<size_t>(t)];
        cover.nFirst = static_cast<int>(nStart / nDst);
        cover.nLast = static_cast<int>((nEnd - 1) / nDst);
        cover.nFirstWeight = static_cast<int>(
            std::min<long long>(static_cast<long long>(cover.nFirst + 1) * nDst, nEnd) - nStart);
        cover.nLastWeight =
            cover.nLast > cover.nFirst
                ? static_cast<int>(nEnd - static_cast<long long>(cover.nLast) * nDst)
                : 0;
    }
    return covers;
}

// The weights each source row gives the (at most two) target rows it falls in.
struct RowShare
{
    int nTarget;
    int nFirst;
    int nSecond;
};

std::vector<RowShare> RowShares(int nSrc, int nDst)
{
    std::vector<RowShare> shares(static_cast<size_t>(nSrc));
    for (int s = 0; s < nSrc; ++s)
    {
        const long long nStart = static_cast<long long>(s) * nDst;
        const long long nEnd = nStart + nDst;
        const int nTarget = static_cast<int>(nStart / nSrc);
        const long long nBoundary = static_cast<long long>(nTarget + 1) * nSrc;
        RowShare& share = shares[static_cast<size_t>(s)];
        share.nTarget = nTarget;
        share.nFirst = static_cast<int>(std::min(nEnd, nBoundary) - nStart);
        share.nSecond = nEnd > nBoundary ? static_cast<int>(nEnd - nBoundary) : 0;
    }
    return shares;
}

// Adds the row's pixels, weighted by cover, into pLine (four channels per target pixel). A
// line's sums stay below 255 x the source width.
void AverageRow(const QRgb* pIn, const std::vector<Cover>& covers, int nDst, std::uint32_t* pLine)
{
    for (const Cover& cover : covers)
    {
        const QRgb first = pIn[cover.nFirst];
        std::uint32_t r = qRed(first) * static_cast<std::uint32_t>(cover.nFirstWeight);
        std::uint32_t g = qGreen(first) * static_cast<std::uint32_t>(cover.nFirstWeight);
        std::uint32_t b = qBlue(first) * static_cast<std::uint32_t>(cover.nFirstWeight);
        std::uint32_t a = qAlpha(first) * static_cast<std::uint32_t>(cover.nFirstWeight);
        if (cover.nLast > cover.nFirst)
        {
            std::uint32_t r2 = 0, g2 = 0, b2 = 0, a2 = 0;
            int x = cover.nFirst + 1;
            // Two channels per word, 16 bits each: 256 pixels at a time cannot overflow them.
            while (x < cover.nLast)
            {
                const int nEnd = std::min(cover.nLast, x + 256);
                std::uint32_t nRedBlue = 0;
                std::uint32_t nAlphaGreen = 0;
                for (; x < nEnd; ++x)
                {
                    const QRgb c = pIn[x];
                    nRedBlue += c & 0x00FF00FFu;
                    nAlphaGreen += (c >> 8) & 0x00FF00FFu;
                }
                r2 += nRedBlue >> 16;
                b2 += nRedBlue & 0xFFFFu;
                a2 += nAlphaGreen >> 16;
                g2 += nAlphaGreen & 0xFFFFu;
            }
            const QRgb last = pIn[cover.nLast];
            const std::uint32_t nWeight = static_cast<std::uint32_t>(nDst);
            const std::uint32_t nLastWeight = static_cast<std::uint32_t>(cover.nLastWeight);
            r += r2 * nWeight + qRed(last) * nLastWeight;
            g += g2 * nWeight + qGreen(last) * nLastWeight;
            b += b2 * nWeight + qBlue(last) * nLastWeight;
            a += a2 * nWeight + qAlpha(last) * nLastWeight;
        }
        pLine[0] = r;
        pLine[1] = g;
        pLine[2] = b;
        pLine[3] = a;
        pLine += 4;
    }
}

QImage AreaScaleDown(const QImage& image, const QSize& size)
{
    const int nSrcW = image.width();
    const int nSrcH = image.height();
    const int nDstW = size.width();
    const int nDstH = size.height();
    const bool bAlpha = image.hasAlphaChannel();
    const std::vector<Cover> columns = Covers(nSrcW, nDstW);
    const std::vector<RowShare> rows = RowShares(nSrcH, nDstH);
    const size_t nLine = static_cast<size_t>(nDstW) * 4;

    // One averaged source row, and the target rows being summed (two at most: a source row can
    // straddle two target rows), which need 64 bits.
    std::vector<std::uint32_t> line(nLine);
    std::vector<std::uint64_t> sums(nLine * 2);
    QImage out(size, bAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const std::uint64_t nTotal = static_cast<std::uint64_t>(nSrcW) * nSrcH;
    int nPendingRow = 0; // the target row in sums[0 .. nLine)

    const auto emitRow = [&](int nRow)
    {
        QRgb* pOut = reinterpret_cast<QRgb*>(out.scanLine(nRow));
        for (int x = 0; x < nDstW; ++x)
        {
            const std::uint64_t* p = &sums[static_cast<size_t>(x) * 4];
            const auto channel = [&](int c)
            { return static_cast<int>((p[c] + nTotal / 2) / nTotal); };
            pOut[x] = qRgba(channel(0), channel(1), channel(2), bAlpha ? channel(3) : 255);
        }
        // The next row's partial sums move up.
        std::copy(sums.begin() + static_cast<std::ptrdiff_t>(nLine), sums.end(), sums.begin());
        std::fill(sums.begin() + static_cast<std::ptrdiff_t>(nLine), sums.end(), 0);
    };

    // Pictures already in a 32-bit format are read in place; others a piece at a time.
    const bool bDirect =
        image.format() == (bAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const int nPieceRows = bDirect ? nSrcH : RowsPerPiece(nSrcW);
    for (int nTop = 0; nTop < nSrcH; nTop += nPieceRows)
    {
        const int nRows = std::min(nPieceRows, nSrcH - nTop);
        const QImage piece = bDirect ? image : Piece(image, nTop, nRows);
        for (int r = 0; r < nRows; ++r)
        {
            const QRgb* pIn =
                reinterpret_cast<const QRgb*>(piece.constScanLine(bDirect ? nTop + r : r));
            AverageRow(pIn, columns, nDstW, line.data());
            const RowShare& row = rows[static_cast<size_t>(nTop + r)];
            while (nPendingRow < row.nTarget)
                emitRow(nPendingRow++);
            for (size_t i = 0; i < nLine; ++i)
                sums[i] +=
                    static_cast<std::uint64_t>(line[i]) * static_cast<std::uint64_t>(row.nFirst);
            if (row.nSecond != 0)
            {
                for (size_t i = 0; i < nLine; ++i)
                    sums[nLine + i] += static_cast<std::uint64_t>(line[i]) *
                                       static_cast<std::uint64_t>(row.nSecond);
            }
        }
    }
    while (nPendingRow < nDstH)
        emitRow(nPendingRow++);
    return out;
}

} // namespace

QImage To32Bit(const QImage& image)
{
    const QImage::Format nFormat =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == nFormat ? image : image.convertToFormat(nFormat);
}

QImage ToRgb24(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB888)
        return image;
    const qsizetype nPixels = static_cast<qsizetype>(image.width()) * image.height();
    if (nPixels < kSerialPixels)
        return SmallToRgb24(image);
    QImage out(image.size(), QImage::Format_RGB888);
    if (out.isNull())
        return {};
    const int nPieceRows = RowsPerPiece(image.width());
    const size_t nRowBytes = static_cast<size_t>(image.width()) * 3;
    for (int nTop = 0; nTop < image.height(); nTop += nPieceRows)
    {
        const int nRows = std::min(nPieceRows, image.height() - nTop);
        const QImage piece = SmallToRgb24(image.copy(0, nTop, image.width(), nRows));
        for (int r = 0; r < nRows; ++r)
            std::memcpy(out.scanLine(nTop + r), piece.constScanLine(r), nRowBytes);
    }
    return out;
}

QImage SmoothScale(const QImage& image, const QSize& size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const qsizetype nPixels = static_cast<qsizetype>(image.width()) * image.height();
    if (nPixels >= kSerialPixels && size.width() <= image.width() &&
        size.height() <= image.height())
        return AreaScaleDown(image, size);
    // Qt scales 32-bit pictures of this size on the calling thread (others it may not).
    return To32Bit(image).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
