#pragma once
// Small AVI videos written byte by byte, so the tests need no encoder: uncompressed 24-bit frames,
// each one solid colour, which libavformat's own demuxer and raw video decoder read.

#include <QByteArray>
#include <QRgb>

namespace fixture
{

// The colour of frame i of the videos MakeAvi writes.
QRgb AviFrameColour(int i);

// An AVI of w x h pixels, nFrames frames at nFps per second. With a capture date
// ("YYYY:MM:DD HH:MM:SS", as EXIF writes it) the header carries it as its IDIT chunk.
QByteArray MakeAvi(int w, int h, int nFrames, int nFps, const QByteArray& taken = QByteArray());

} // namespace fixture
