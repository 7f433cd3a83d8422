/*
 * Returns the resource module's path, which the build supplies as a macro.
 */
#include "GlazeryTestSupport.h"

namespace glazerytest
{

QString TestResourceModulePath()
{
    return QStringLiteral(GLAZERY_TEST_RES_MODULE);
}

} // namespace glazerytest
