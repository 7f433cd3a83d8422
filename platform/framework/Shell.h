#pragma once
// The shell's "open" verb: a file opens with the desktop's default program for it, a web
// address in the browser. Only http and https addresses are handed on; any other scheme (a
// mailto:, smb: or javascript: link from outside data) is refused.

#include "FrameworkExport.h"

#include <QString>

// strTarget: a local path (absolute, or relative to the current folder), a file: URL, or an
// http or https address. False when it is refused or no handler took it; nothing is shown.
LUMARCH_FRAMEWORK_EXPORT bool ShellOpen(const QString& strTarget);
