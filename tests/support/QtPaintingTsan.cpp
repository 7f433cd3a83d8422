// Linked into the test executables that paint or talk D-Bus, in a ThreadSanitizer build only.
//
// Qt paints and converts large images on its thread pool and runs D-Bus on a thread of its own
// (with glib's event loop), handing data over with futex-based locks that ThreadSanitizer cannot
// see in the uninstrumented libraries: their allocator calls would be reported as races.
// Ignoring what those libraries call also hides the synchronisation they do, so only these
// executables get this; the rest of the suite stays fully checked.
//
// On the X platform Qt's xcb plugin reads X events on a thread of its own and hands them to the
// window thread through a lock-free queue, which frees what libxcb allocated on the reader: only
// the races with a frame in that plugin are let pass. Its calls are not ignored, since the
// display lock is taken and released across libX11, libxcb, the plugin and the X extension
// libraries, and ignoring the calls of some of them leaves that lock half seen.
//
// Qt has glibc load the time zone again before every conversion, and the file time conversions
// on the workers do so too: glibc keeps the zone's name in a string it frees and makes again
// under a lock of its own, which ThreadSanitizer cannot see in the uninstrumented C library.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libQt6DBus.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "race:libQt6XcbQpa.so.6\n"
           "race:tzset_internal\n";
}
