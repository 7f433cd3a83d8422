#include "GlazeryTestSupport.h"

#include <QWidget>

#include <cstdlib>

namespace glazerytest
{

QString TestResourceModulePath()
{
    return QStringLiteral(GLAZERY_TEST_RES_MODULE);
}

bool Near(const QColor& a, const QColor& b, int nTolerance)
{
    return std::abs(a.red() - b.red()) <= nTolerance &&
           std::abs(a.green() - b.green()) <= nTolerance &&
           std::abs(a.blue() - b.blue()) <= nTolerance;
}

QImage Grab(QWidget* pWidget)
{
    return pWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace glazerytest
