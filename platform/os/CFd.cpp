#include "CFd.h"

#include <unistd.h>

#include <utility>

namespace os
{

CFd::~CFd()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}

CFd& CFd::operator=(CFd&& other) noexcept
{
    if (this != &other)
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
        m_nFd = other.Release();
    }
    return *this;
}

int CFd::Release()
{
    return std::exchange(m_nFd, -1);
}

} // namespace os
