#pragma once
// The content key of a file: the MD5 digest of its bytes as 32 lower-case hexadecimal
// characters. Compilation entries keep it as m_strOriginKey, so that every entry made from the
// same content is found again (FindAllByOriginKey) wherever it came from.

#include "os/WinTypes.h"

#include <QString>

#include <atomic>
#include <functional>

// Bytes read so far of the file's size; called after each piece on the reading thread.
using ContentKeyProgress = std::function<void(ULONGLONG nDone, ULONGLONG nTotal)>;

// The key of the file at strPath, read in 1 MiB pieces through CContentDigest. Empty when the
// file cannot be opened or read to its end, or when pCancel became true on the way.
QString ContentKey(const QString& strPath, const std::atomic_bool* pCancel = nullptr,
                   const ContentKeyProgress& fnProgress = {});
