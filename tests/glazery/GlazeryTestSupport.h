#pragma once
// Helpers shared by the Glazery tests.

#include <QString>

namespace glazerytest
{

// The path of the small resource module the test build makes.
QString TestResourceModulePath();

} // namespace glazerytest
