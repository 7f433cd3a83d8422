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

// Area averaging. In units where a source pixel is nDst wide and a target pixel nSrc wide, both
// axes cover the same length, so every target pixel sums exactly nSrc x nSrc' units of weight.
struct Span
{
    int nTarget; // the target pixel the source pixel falls in first
    int nFirst;  // its weight there
    int nSecond; // its weight in the next target pixel (0 when it lies in one)
};

std::vector<Span> Spans(int nSrc, int nDst)
{
    std::vector<Span> spans(static_cast<size_t>(nSrc));
    for (int s = 0; s < nSrc; ++s)
    {
        const long long nStart = static_cast<long long>(s) * nDst;
        const long long nEnd = nStart + nDst;
        const int nTarget = static_cast<int>(nStart / nSrc);
        const long long nBoundary = static_cast<long long>(nTarget + 1) * nSrc;
        Span& span = spans[static_cast<size_t>(s)];
        span.nTarget = nTarget;
        if (nEnd <= nBoundary)
        {
            span.nFirst = nDst;
            span.nSecond = 0;
        }
        else
        {
            span.nFirst = static_cast<int>(nBoundary - nStart);
            span.nSecond = static_cast<int>(nEnd - nBoundary);
        }
    }
    return spans;
}

QImage AreaScaleDown(const QImage& image, const QSize& size)
{
    const int nSrcW = image.width();
    const int nSrcH = image.height();
    const int nDstW = size.width();
    const int nDstH = size.height();
    const bool bAlpha = image.hasAlphaChannel();
    const std::vector<Span> columns = Spans(nSrcW, nDstW);
    const std::vector<Span> rows = Spans(nSrcH, nDstH);

    // One horizontally averaged source row, and the target rows being summed (two at most: a
    // source row can straddle two target rows).
    // A line's sums stay below 255 x the source width; the row sums need 64 bits.
    std::vector<std::uint32_t> line(static_cast<size_t>(nDstW) * 4);
    std::vector<std::uint64_t> sums(static_cast<size_t>(nDstW) * 4 * 2);
    QImage out(size, bAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const std::uint64_t nTotal = static_cast<std::uint64_t>(nSrcW) * nSrcH;
    int nPendingRow = 0; // the target row in sums[0 .. 4 * nDstW)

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
        std::copy(sums.begin() + nDstW * 4, sums.end(), sums.begin());
        std::fill(sums.begin() + nDstW * 4, sums.end(), 0);
    };

    const int nPieceRows = RowsPerPiece(nSrcW);
    for (int nTop = 0; nTop < nSrcH; nTop += nPieceRows)
    {
        const int nRows = std::min(nPieceRows, nSrcH - nTop);
        const QImage piece = Piece(image, nTop, nRows);
        for (int r = 0; r < nRows; ++r)
        {
            std::fill(line.begin(), line.end(), 0);
            const QRgb* pIn = reinterpret_cast<const QRgb*>(piece.constScanLine(r));
            for (int x = 0; x < nSrcW; ++x)
            {
                const Span& span = columns[static_cast<size_t>(x)];
                const QRgb c = pIn[x];
                const std::uint32_t channels[4] = {
                    static_cast<std::uint32_t>(qRed(c)), static_cast<std::uint32_t>(qGreen(c)),
                    static_cast<std::uint32_t>(qBlue(c)), static_cast<std::uint32_t>(qAlpha(c))};
                std::uint32_t* pFirst = &line[static_cast<size_t>(span.nTarget) * 4];
                for (int k = 0; k < 4; ++k)
                    pFirst[k] += channels[k] * static_cast<std::uint32_t>(span.nFirst);
                if (span.nSecond != 0)
                {
                    std::uint32_t* pSecond = pFirst + 4;
                    for (int k = 0; k < 4; ++k)
                        pSecond[k] += channels[k] * static_cast<std::uint32_t>(span.nSecond);
                }
            }
            const Span& row = rows[static_cast<size_t>(nTop + r)];
            while (nPendingRow < row.nTarget)
                emitRow(nPendingRow++);
            for (size_t i = 0; i < line.size(); ++i)
                sums[i] += line[i] * static_cast<std::uint64_t>(row.nFirst);
            if (row.nSecond != 0)
            {
                for (size_t i = 0; i < line.size(); ++i)
                    sums[line.size() + i] += line[i] * static_cast<std::uint64_t>(row.nSecond);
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
