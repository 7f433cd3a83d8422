#pragma once
// The program's one MD5: a content key (see ContentKey.h) computed from bytes handed in piece by
// piece, whether they come from a local file, the disc's blocks as they are read back, or a
// saved compilation. OpenSSL's EVP MD5 (about a tenth faster than QCryptographicHash's here).

#include <QString>

#include <cstddef>
#include <memory>

struct evp_md_ctx_st;

class CContentDigest
{
public:
    CContentDigest(); // started: Add may follow at once
    ~CContentDigest();
    CContentDigest(const CContentDigest&) = delete;
    CContentDigest& operator=(const CContentDigest&) = delete;

    // Begins a new key; what was added before is dropped.
    void Start();
    void Add(const void* pData, size_t nBytes);
    // The key of the bytes added since Start (32 lower-case hex digits); empty when OpenSSL
    // failed. Start again before the next.
    QString Finish();

private:
    struct Free
    {
        void operator()(evp_md_ctx_st* p) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> m_pCtx;
    bool m_bOk = false;
};
