#pragma once
// A file's contents read at the pace of the medium they go to: the bytes pass through unchanged
// (the recorded MD5 stays the file's own), each read waits as long as the medium takes to write
// it. Emulated writers with a speed write their sessions through it.

struct iso_stream;
using IsoStream = iso_stream;

namespace brenix
{
class CMediumPace;
}

namespace morvane
{

// A stream over pInput, whose reference it takes; pPace must outlive the stream. Null when out
// of memory (pInput's reference is then given back).
IsoStream* MakePacedStream(IsoStream* pInput, brenix::CMediumPace* pPace);

} // namespace morvane
