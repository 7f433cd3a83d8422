#pragma once
// A file descriptor owned by one object: closed when it goes, handed on by moving.

namespace os
{

class CFd
{
public:
    CFd() = default;
    explicit CFd(int nFd) : m_nFd(nFd) {}
    ~CFd();
    CFd(CFd&& other) noexcept : m_nFd(other.Release()) {}
    CFd& operator=(CFd&& other) noexcept;
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;

    int Get() const { return m_nFd; }
    bool IsOpen() const { return m_nFd >= 0; }
    // The descriptor, no longer owned.
    int Release();

private:
    int m_nFd = -1;
};

} // namespace os
