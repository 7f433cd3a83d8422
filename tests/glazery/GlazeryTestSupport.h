#pragma once
// Helpers shared by the Glazery tests.

#include <QColor>
#include <QImage>
#include <QString>

namespace glazerytest
{

// The path of the small resource module the test build makes.
QString TestResourceModulePath();
// Whether two colours differ by at most nTolerance in every channel.
bool Near(const QColor& a, const QColor& b, int nTolerance = 2);
// A widget's pixels as the user would see them.
QImage Grab(class QWidget* pWidget);

} // namespace glazerytest
