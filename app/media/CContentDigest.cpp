#include "CContentDigest.h"

#include <openssl/evp.h>

void CContentDigest::Free::operator()(evp_md_ctx_st* p) const
{
    EVP_MD_CTX_free(p);
}

CContentDigest::CContentDigest() : m_pCtx(EVP_MD_CTX_new())
{
    Start();
}

CContentDigest::~CContentDigest() = default;

void CContentDigest::Start()
{
    m_bOk = m_pCtx && EVP_DigestInit_ex(m_pCtx.get(), EVP_md5(), nullptr) == 1;
}

void CContentDigest::Add(const void* pData, size_t nBytes)
{
    if (nBytes > 0)
        m_bOk = m_bOk && EVP_DigestUpdate(m_pCtx.get(), pData, nBytes) == 1;
}

QString CContentDigest::Finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int nDigest = 0;
    m_bOk = m_bOk && EVP_DigestFinal_ex(m_pCtx.get(), digest, &nDigest) == 1;
    if (!m_bOk)
        return QString();
    m_bOk = false;
    static const char kHex[] = "0123456789abcdef";
    QString strKey(static_cast<qsizetype>(nDigest) * 2, Qt::Uninitialized);
    for (unsigned int i = 0; i < nDigest; ++i)
    {
        strKey[2 * i] = QLatin1Char(kHex[digest[i] >> 4]);
        strKey[2 * i + 1] = QLatin1Char(kHex[digest[i] & 0x0F]);
    }
    return strKey;
}
