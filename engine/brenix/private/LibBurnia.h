#pragma once
// The three libburnia headers in the order libisoburn needs. libburn declares its C API inside
// namespace burn when compiled as C++, and libisoburn.h names those types unqualified, so the
// namespace is opened here. Include this only from the engine's .cpp files.

#include <sys/types.h>

#include <cstdint>

#include <libisofs/libisofs.h>
#include <libburn/libburn.h>

using namespace burn; // NOLINT: libisoburn.h needs the libburn types unqualified

#include <libisoburn/libisoburn.h>
