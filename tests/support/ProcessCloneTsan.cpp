// Linked into every test program of a ThreadSanitizer build.
//
// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK). This ThreadSanitizer runtime's
// clone interceptor runs its after-fork bookkeeping in that child too, which shares the parent's
// memory and so its thread state: the parent's count of ignored interceptors ends at -1, and
// from then on the thread's locks and other synchronisation go unseen. Every lock-protected
// handover between that thread and another one is then reported as a race, and real ones are
// missed. A clone that shares the address space goes straight to the C library, as newer
// runtimes do themselves; every other clone still goes through the sanitizer.
#include <dlfcn.h>
#include <sched.h>

#include <cstdarg>

extern "C" __attribute__((visibility("default"))) int clone(int (*fn)(void*), void* stack,
                                                            int flags, void* arg, ...) noexcept
{
    va_list args;
    va_start(args, arg);
    pid_t* pParentTid = va_arg(args, pid_t*);
    void* pTls = va_arg(args, void*);
    pid_t* pChildTid = va_arg(args, pid_t*);
    va_end(args);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const Clone s_fnLibc = []
    {
        void* hLibc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        return reinterpret_cast<Clone>(hLibc ? dlsym(hLibc, "clone") : nullptr);
    }();
    static const Clone s_fnSanitizer = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    const Clone fnClone = (flags & CLONE_VM) && s_fnLibc ? s_fnLibc : s_fnSanitizer;
    return fnClone(fn, stack, flags, arg, pParentTid, pTls, pChildTid);
}
