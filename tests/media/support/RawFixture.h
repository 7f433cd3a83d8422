#pragma once
// Small camera RAW files for the tests: linear (demosaiced) DNGs written byte by byte, which
// LibRaw develops, optionally with an embedded JPEG preview as cameras store one.

#include <QByteArray>
#include <QSize>

class QImage;

namespace fixture
{

// A DNG of w x h, left half red, right half blue. With preview JPEG bytes, IFD0 is that preview
// (declaring previewSize, whatever the bytes hold) and the raw data hangs below it as a sub IFD.
// With a capture date ("YYYY:MM:DD HH:MM:SS") IFD0 carries it as DateTimeOriginal.
QByteArray MakeDngFile(int w, int h, const QByteArray* pPreviewJpeg, QSize previewSize,
                       const QByteArray& taken = QByteArray());

// The same with the preview encoded from a picture (its real size); none when pPreview is null.
QByteArray MakeDng(int w, int h, const QImage* pPreview, const QByteArray& taken = QByteArray());

} // namespace fixture
