#pragma once
// Where a virtual member function sits in its class's vtable, for the tests that hold classes to
// the disc library's layout. Itanium C++ ABI on x86-64 only: there a pointer to a virtual member
// holds 1 + its offset in the vtable.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace fixture
{

#if defined(__x86_64__)
template <class F>
std::ptrdiff_t SlotOf(F pmf)
{
    struct Rep
    {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    } rep;
    static_assert(sizeof(F) == sizeof(Rep));
    std::memcpy(&rep, &pmf, sizeof rep);
    EXPECT_EQ(rep.ptr & 1, 1) << "not virtual";
    return (rep.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}
#endif

} // namespace fixture
