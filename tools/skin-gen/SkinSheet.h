#pragma once
// A contact sheet of the drawn skin: the main window and a message box put together from the
// images as the program draws them, then every image with its name.

#include <QHash>
#include <QImage>
#include <QString>

namespace skin
{

QImage ContactSheet(const QHash<QString, QImage>& images);

} // namespace skin
