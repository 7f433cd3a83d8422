#pragma once
// Export macro of liblumarch_framework.so: the program and libglazery.so share one copy of the
// framework's process-wide state (the current resource module), so the library is shared.

#include <QtCore/qglobal.h>

#if defined(LUMARCH_FRAMEWORK_LIBRARY)
#define LUMARCH_FRAMEWORK_EXPORT Q_DECL_EXPORT
#else
#define LUMARCH_FRAMEWORK_EXPORT Q_DECL_IMPORT
#endif
