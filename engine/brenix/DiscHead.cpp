/*
 * Sorts a medium's first bytes into four kinds, by the signature at block 16 first and by a scan
 * for zeros after that.
 */
#include "DiscHead.h"

#include <algorithm>

namespace brenix
{

namespace
{

// The + 1 steps over the descriptor's type byte.
constexpr qsizetype kSignatureOffset = 16 * 2048 + 1;

} // namespace

DiscHead ClassifyDiscHead(const QByteArray& head)
{
    const QByteArray scanned = head.left(kDiscHeadBytes);
    const QByteArray signature = scanned.mid(kSignatureOffset, 5);
    if (signature == "CDXX1")
        return DiscHead::Erased;
    if (signature == "CD001")
        return DiscHead::Iso;
    const bool bZeros =
        std::all_of(scanned.cbegin(), scanned.cend(), [](char c) { return c == 0; });
    return bZeros ? DiscHead::Empty : DiscHead::Foreign;
}

} // namespace brenix
