// Linked into the widget test executables of a ThreadSanitizer build only.
//
// Qt paints and converts large images on its thread pool and hands the pieces over with its own
// futex-based locks, which ThreadSanitizer cannot see in the uninstrumented Qt libraries: their
// allocator calls would be reported as races. Ignoring what those libraries call also hides the
// synchronisation they do, so only the executables that paint get this; the rest of the suite
// stays fully checked.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n";
}
