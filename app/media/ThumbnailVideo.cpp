#include "ThumbnailVideo.h"

#include "ThumbnailGeometry.h"
#include "ThumbnailScale.h"

#include <QFile>

#include <libffmpegthumbnailer/videothumbnailer.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace
{
constexpr int kSeekPercentage = 10;
} // namespace

QImage ExtractVideoThumbnail(const QString& strPath)
{
    std::vector<uint8_t> rgb;
    ffmpegthumbnailer::VideoFrameInfo info;
    try
    {
        ffmpegthumbnailer::VideoThumbnailer thumbnailer;
        thumbnailer.setThumbnailSize(kSmallPictureWidth);
        thumbnailer.setMaintainAspectRatio(true);
        thumbnailer.setSeekPercentage(kSeekPercentage);
        // Its messages go to stderr by default: a file without a picture is no event here.
        thumbnailer.setLogCallback([](ThumbnailerLogLevel, const std::string&) {});
        info = thumbnailer.generateThumbnail(QFile::encodeName(strPath).toStdString(),
                                             ThumbnailerImageType::Rgb, rgb);
    }
    catch (const std::exception&)
    {
        return {};
    }
    if (info.width <= 0 || info.height <= 0 ||
        rgb.size() < static_cast<size_t>(info.width) * static_cast<size_t>(info.height) * 3)
        return {};
    const QImage frame(rgb.data(), info.width, info.height, info.width * 3, QImage::Format_RGB888);
    // The thumbnailer bounds the longer side; a portrait frame must fit the box's height too.
    CSize box(kSmallPictureWidth, kSmallPictureHeight);
    if (FitSize(info.width, info.height, box) != 0 || box.cx <= 0 || box.cy <= 0)
        return {};
    if (box.cx >= info.width && box.cy >= info.height)
        return frame.copy();
    return ToRgb24(SmoothScale(frame, box.ToQSize()));
}
