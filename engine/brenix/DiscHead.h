#pragma once
// What the first 32 blocks (64 KiB) of a random-access medium or an image file hold. There
// libisoburn keeps the superblock of its multi-session emulation, with an ISO 9660 volume
// descriptor at block 16; erasing turns that descriptor's "CD001" into "CDXX1". libisoburn calls
// every medium without a readable superblock blank, also one that holds another program's data,
// which a burn would then overwrite: the head tells the two apart.

#include <QByteArray>

namespace brenix
{

// Bytes of the head: the system area and the superblock copy.
constexpr int kDiscHeadBytes = 32 * 2048;

enum class DiscHead
{
    Empty,   // nothing but zeros: never written, or a first session that never completed
    Erased,  // libisoburn's erased mark at block 16
    Iso,     // an ISO 9660 volume descriptor at block 16
    Foreign, // anything else: data of another program
};

// Classifies the first head.size() bytes of a medium (at most kDiscHeadBytes are looked at); a
// medium that ends sooner reads as zeros past its end.
DiscHead ClassifyDiscHead(const QByteArray& head);

} // namespace brenix
