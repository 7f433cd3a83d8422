/*
 * Writes an AVI file as nested RIFF chunks. Chunk and List frame the data; MakeAvi fills the
 * headers in little-endian order, then adds the frames and their index, and wraps the outer RIFF
 * chunk around them last, when the sizes inside are known. AviFrameColour gives the colour that
 * fills a frame, so a test can work out what a decoded frame should show.
 */
#include "VideoFixture.h"

#include "JpegFixture.h"

#include <QDateTime>
#include <QLocale>

namespace fixture
{

namespace
{

// The size field leaves out the padding byte: a 25-byte date is stored with size 25 and fills 34
// bytes with its 8-byte header.
QByteArray Chunk(const char* pszId, const QByteArray& data)
{
    ByteWriter chunk(false);
    chunk.Put(QByteArray(pszId, 4));
    chunk.Put32(static_cast<DWORD>(data.size()));
    chunk.Put(data);
    if (data.size() & 1)
        chunk.Put8(0);
    return chunk.Bytes();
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
    // The C locale keeps day and month names English whatever the system's language.
    return QLocale::c().toString(when, QStringLiteral("ddd MMM dd HH:mm:ss yyyy")).toLatin1() +
           "\n";
}

} // namespace

// Frames 0 to 127 get different colours; from 128 on qRgb keeps only the low byte of each part, so
// they repeat.
QRgb AviFrameColour(int i)
{
    return qRgb(i * 2, 255 - i * 2, 128);
}

QByteArray MakeAvi(int w, int h, int nFrames, int nFps, const QByteArray& taken)
{
    const quint32 nFrameBytes = static_cast<quint32>(w * h * 3);
    ByteWriter avih(false);
    // The first number is microseconds per frame, 40000 at 25 fps; nFps must not be 0.
    for (quint32 n :
         {1000000u / nFps, nFrameBytes * nFps, 0u, 0x10u, static_cast<quint32>(nFrames), 0u, 1u,
          nFrameBytes, static_cast<quint32>(w), static_cast<quint32>(h), 0u, 0u, 0u, 0u})
        avih.Put32(n);
    ByteWriter strh(false);
    strh.Put(QByteArray("vids", 4));
    strh.Put32(0); // handler
    strh.Put32(0); // flags
    strh.Put16(0);
    strh.Put16(0);
    for (quint32 n : {0u, 1u, static_cast<quint32>(nFps), 0u, static_cast<quint32>(nFrames),
                      nFrameBytes, 0xFFFFFFFFu, 0u})
        strh.Put32(n);
    for (const int n : {0, 0, w, h})
        strh.Put16(static_cast<WORD>(n));
    ByteWriter strf(false); // BITMAPINFOHEADER, BI_RGB
    strf.Put32(40);
    strf.Put32(static_cast<DWORD>(w));
    strf.Put32(static_cast<DWORD>(h));
    strf.Put16(1);
    strf.Put16(24);
    for (quint32 n : {0u, nFrameBytes, 0u, 0u, 0u, 0u})
        strf.Put32(n);
    QByteArray hdrl = Chunk("avih", avih.Bytes()) +
                      List("strl", Chunk("strh", strh.Bytes()) + Chunk("strf", strf.Bytes()));
    if (!taken.isEmpty())
        hdrl += Chunk("IDIT", IditDate(taken));

    QByteArray movi;
    ByteWriter index(false);
    // Index offsets count from the word movi, so the first frame is at 4; with 24-byte frames the
    // next is at 36.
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
        index.Put(QByteArray("00db", 4));
        index.Put32(0x10); // key frame
        index.Put32(nOffset);
        index.Put32(nFrameBytes);
        const QByteArray chunk = Chunk("00db", frame);
        movi += chunk;
        nOffset += static_cast<quint32>(chunk.size());
    }
    return Chunk("RIFF", QByteArray("AVI ", 4) + List("hdrl", hdrl) + List("movi", movi) +
                             Chunk("idx1", index.Bytes()));
}

} // namespace fixture
