#pragma once
// The permission bits of a file, as the tests that check what a file was created with read them.

#include <QString>

#include <sys/types.h>

// The mode's permission, set-id and sticky bits; 0 when the file cannot be seen.
mode_t ModeOf(const QString& strPath);
