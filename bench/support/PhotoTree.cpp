/*
 * Writes pairs of a large and a small file filled with seeded random words until the target size
 * is reached, so the total can exceed it by up to one pair.
 */
#include "PhotoTree.h"

#include <QDir>
#include <QFile>

#include <random>
#include <vector>

qint64 MakePhotoTree(const QString& strRoot, qint64 nTargetBytes, int* pFiles, quint64 nSeed)
{
    std::mt19937_64 gen(nSeed);
    std::vector<quint64> buffer;
    qint64 nTotal = 0;
    int nFiles = 0;
    while (nTotal < nTargetBytes)
    {
        // A folder takes 50 pairs and a year 600: pair 649 gives 2015 + 1 and 12 % 12 + 1, so
        // "2016-01".
        const QString strFolder = strRoot + QStringLiteral("/%1-%2")
                                                .arg(2015 + nFiles / 600)
                                                .arg(nFiles / 50 % 12 + 1, 2, 10, QLatin1Char('0'));
        QDir().mkpath(strFolder);
        for (const qint64 nSize : {static_cast<qint64>(1536 * 1024 + gen() % (4 * 1024 * 1024)),
                                   static_cast<qint64>(20000 + gen() % 30000)})
        {
            // The extra word covers the division's remainder: 20001 bytes need 2501 words, 20008
            // bytes, of which nSize are written.
            buffer.resize(static_cast<size_t>(nSize / 8 + 1));
            for (quint64& word : buffer)
                word = gen();
            // The limit of 100000 separates the two sizes, as small files stay below 50000 bytes
            // and large ones start at 1572864.
            QFile file(strFolder + QStringLiteral("/IMG_%1%2.JPG")
                                       .arg(nFiles, 5, 10, QLatin1Char('0'))
                                       .arg(nSize < 100000 ? QStringLiteral("_thumb") : QString()));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(reinterpret_cast<const char*>(buffer.data()), nSize) != nSize)
                return -1;
            nTotal += nSize;
        }
        ++nFiles;
    }
    *pFiles = nFiles * 2;
    return nTotal;
}
