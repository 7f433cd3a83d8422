// Linked into the test executables that paint or talk D-Bus, in a ThreadSanitizer build only.
//
// Qt paints and converts large images on its thread pool and runs D-Bus on a thread of its own
// (with glib's event loop), handing data over with futex-based locks that ThreadSanitizer cannot
// see in the uninstrumented libraries: their allocator calls would be reported as races.
// Ignoring what those libraries call also hides the synchronisation they do, so only these
// executables get this; the rest of the suite stays fully checked.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libQt6DBus.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
