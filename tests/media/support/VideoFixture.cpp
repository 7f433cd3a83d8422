#include "VideoFixture.h"

#include <QDateTime>
#include <QLocale>
#include <QtEndian>

namespace fixture
{

namespace
{

void Put32(QByteArray& bytes, quint32 n)
{
    char c[4];
    qToLittleEndian(n, c);
    bytes.append(c, 4);
}

void Put16(QByteArray& bytes, quint16 n)
{
    char c[2];
    qToLittleEndian(n, c);
    bytes.append(c, 2);
}

QByteArray Chunk(const char* pszId, const QByteArray& data)
{
    QByteArray chunk(pszId, 4);
    Put32(chunk, static_cast<quint32>(data.size()));
    chunk += data;
    if (data.size() & 1)
        chunk += '\0';
    return chunk;
}

QByteArray List(const char* pszType, const QByteArray& data)
{
    return Chunk("LIST", QByteArray(pszType, 4) + data);
}

// The date as cameras write it into IDIT: "Fri Jul 14 10:00:00 2023\n".
QByteArray IditDate(const QByteArray& taken)
{
    const QDateTime when =
        QDateTime::fromString(QString::fromLatin1(taken), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return QLocale::c().toString(when, QStringLiteral("ddd MMM dd HH:mm:ss yyyy")).toLatin1() +
           "\n";
}

} // namespace

QRgb AviFrameColour(int i)
{
    return qRgb(i * 2, 255 - i * 2, 128);
}

QByteArray MakeAvi(int w, int h, int nFrames, int nFps, const QByteArray& taken)
{
    const quint32 nFrameBytes = static_cast<quint32>(w * h * 3);
    QByteArray avih;
    for (quint32 n :
         {1000000u / nFps, nFrameBytes * nFps, 0u, 0x10u, static_cast<quint32>(nFrames), 0u, 1u,
          nFrameBytes, static_cast<quint32>(w), static_cast<quint32>(h), 0u, 0u, 0u, 0u})
        Put32(avih, n);
    QByteArray strh("vids", 4);
    Put32(strh, 0); // handler
    Put32(strh, 0); // flags
    Put16(strh, 0);
    Put16(strh, 0);
    for (quint32 n : {0u, 1u, static_cast<quint32>(nFps), 0u, static_cast<quint32>(nFrames),
                      nFrameBytes, 0xFFFFFFFFu, 0u})
        Put32(strh, n);
    for (const int n : {0, 0, w, h})
        Put16(strh, static_cast<quint16>(n));
    QByteArray strf; // BITMAPINFOHEADER, BI_RGB
    Put32(strf, 40);
    Put32(strf, static_cast<quint32>(w));
    Put32(strf, static_cast<quint32>(h));
    Put16(strf, 1);
    Put16(strf, 24);
    for (quint32 n : {0u, nFrameBytes, 0u, 0u, 0u, 0u})
        Put32(strf, n);
    QByteArray hdrl = Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf));
    if (!taken.isEmpty())
        hdrl += Chunk("IDIT", IditDate(taken));

    QByteArray movi;
    QByteArray index;
    quint32 nOffset = 4;
    for (int i = 0; i < nFrames; ++i)
    {
        const QRgb c = AviFrameColour(i);
        QByteArray frame;
        frame.reserve(nFrameBytes);
        for (int p = 0; p < w * h; ++p)
        {
            frame += static_cast<char>(qBlue(c));
            frame += static_cast<char>(qGreen(c));
            frame += static_cast<char>(qRed(c));
        }
        index += "00db";
        Put32(index, 0x10); // key frame
        Put32(index, nOffset);
        Put32(index, nFrameBytes);
        const QByteArray chunk = Chunk("00db", frame);
        movi += chunk;
        nOffset += static_cast<quint32>(chunk.size());
    }
    return Chunk("RIFF", QByteArray("AVI ", 4) + List("hdrl", hdrl) + List("movi", movi) +
                             Chunk("idx1", index));
}

} // namespace fixture
