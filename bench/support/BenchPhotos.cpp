#include "BenchPhotos.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <cstring>
#include <random>

void WritePhotos(const QString& strDir, int nFiles, quint32 nSeed)
{
    QRandomGenerator random(nSeed);
    for (int i = 0; i < nFiles; ++i)
    {
        const QString strPath =
            QStringLiteral("%1/photo%2.jpg").arg(strDir).arg(i, 4, 10, QLatin1Char('0'));
        if (QFile::exists(strPath))
            continue;
        QImage image(2048, 1536, QImage::Format_RGB32);
        QPainter dc(&image);
        QLinearGradient sky(0, 0, 0, image.height());
        sky.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 120, 230));
        sky.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 160, 140));
        dc.fillRect(image.rect(), sky);
        dc.setPen(Qt::NoPen);
        dc.setBrush(QColor::fromHsv(int(random.bounded(360)), 200, 220));
        dc.drawEllipse(QPoint(int(random.bounded(2048)), int(random.bounded(700))), 150, 150);
        dc.setBrush(QColor::fromHsv(int(random.bounded(360)), 150, 90));
        // The top edge lies between 1000 and 1299, so a height of 536 reaches the bottom row,
        // 1535, even from 1000; the rest is clipped.
        dc.drawRect(0, 1000 + int(random.bounded(300)), 2048, 536);
        // Painting has to end before the loop below writes to the pixel memory directly.
        dc.end();
        // Every third pixel of every third row is changed by one value from 0 to 15, repeated in
        // red, green and blue: 5 becomes 0x050505. The XOR touches only the low four bits of each
        // channel.
        for (int y = 0; y < image.height(); y += 3)
        {
            auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); x += 3)
                pLine[x] ^= random.bounded(16u) * 0x010101u;
        }
        image.save(strPath, "JPEG", 88);
    }
}

bool WriteSmallPhotos(const QString& strDir, int nFiles)
{
    if (!QDir().mkpath(strDir))
        return false;
    std::mt19937_64 random(static_cast<quint64>(nFiles));
    QByteArray bytes;
    for (int i = 0; i < nFiles; ++i)
    {
        bytes.resize(3072 + static_cast<qsizetype>(random() % 2048));
        for (qsizetype n = 0; n + 8 <= bytes.size(); n += 8)
        {
            const quint64 v = random();
            std::memcpy(bytes.data() + n, &v, 8);
        }
        QFile file(strDir + QStringLiteral("/IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

bool WriteDistinctPhotos(const QString& strDir, int nFiles)
{
    if (!QDir().mkpath(strDir))
        return false;
    std::mt19937_64 random(static_cast<quint64>(nFiles) + 1);
    QByteArray bytes;
    for (int i = 0; i < nFiles; ++i)
    {
        bytes.resize(3072 + i);
        for (qsizetype n = 0; n < bytes.size(); ++n)
            bytes[n] = static_cast<char>(random());
        QFile file(strDir + QStringLiteral("/IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}
