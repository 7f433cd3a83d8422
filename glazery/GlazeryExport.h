#pragma once
// Export macro of libglazery.so; everything else in the library stays hidden.

#include <QtCore/qglobal.h>

#if defined(GLAZERY_LIBRARY)
#define GLAZERY_EXPORT Q_DECL_EXPORT
#else
#define GLAZERY_EXPORT Q_DECL_IMPORT
#endif
