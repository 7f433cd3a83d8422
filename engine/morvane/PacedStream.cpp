#include "PacedStream.h"

#include "brenix/CMediumPace.h"
#include "brenix/private/LibBurnia.h"

#include <cstdlib>

namespace morvane
{

namespace
{

// libisofs declares struct iso_stream only for C (its member is called "class"); this is the
// same layout, as libisofs.h asks C++ callers to keep.
struct StreamLayout
{
    IsoStreamIface* pClass;
    int nRefcount;
    void* pData;
};

// The stream record and its data in one block: libisofs frees the record with free() once the
// class's free has run, which leaves nothing else to free.
struct PacedData
{
    StreamLayout layout;
    IsoStream* pInput;
    brenix::CMediumPace* pPace;
};

PacedData* Data(IsoStream* pStream)
{
    return static_cast<PacedData*>(reinterpret_cast<StreamLayout*>(pStream)->pData);
}

int PacedOpen(IsoStream* pStream)
{
    return iso_stream_open(Data(pStream)->pInput);
}

int PacedClose(IsoStream* pStream)
{
    return iso_stream_close(Data(pStream)->pInput);
}

off_t PacedSize(IsoStream* pStream)
{
    return iso_stream_get_size(Data(pStream)->pInput);
}

int PacedRead(IsoStream* pStream, void* pBuffer, size_t nCount)
{
    const PacedData* pData = Data(pStream);
    const int nRead = iso_stream_read(pData->pInput, pBuffer, nCount);
    if (nRead > 0)
        pData->pPace->Transfer(static_cast<ULONGLONG>(nRead));
    return nRead;
}

int PacedRepeatable(IsoStream* pStream)
{
    return iso_stream_is_repeatable(Data(pStream)->pInput);
}

void PacedId(IsoStream* pStream, unsigned int* pFs, dev_t* pDev, ino_t* pIno)
{
    iso_stream_get_id(Data(pStream)->pInput, pFs, pDev, pIno);
}

void PacedFree(IsoStream* pStream)
{
    iso_stream_unref(Data(pStream)->pInput);
}

int PacedUpdateSize(IsoStream* pStream)
{
    return iso_stream_update_size(Data(pStream)->pInput);
}

IsoStream* PacedInput(IsoStream* pStream, int /*nFlag*/)
{
    return Data(pStream)->pInput;
}

int PacedCompare(IsoStream* pFirst, IsoStream* pSecond)
{
    return iso_stream_cmp_ino(Data(pFirst)->pInput, Data(pSecond)->pInput, 0);
}

int PacedClone(IsoStream* /*pOld*/, IsoStream** /*ppNew*/, int /*nFlag*/)
{
    return static_cast<int>(ISO_STREAM_NO_CLONE);
}

IsoStreamIface g_pacedClass = {
    4,          {'u', 's', 'e', 'r'}, PacedOpen, PacedClose, PacedSize,
    PacedRead,  PacedRepeatable,      PacedId,   PacedFree,  PacedUpdateSize,
    PacedInput, PacedCompare,         PacedClone};

} // namespace

IsoStream* MakePacedStream(IsoStream* pInput, brenix::CMediumPace* pPace)
{
    auto* pData = static_cast<PacedData*>(std::calloc(1, sizeof(PacedData)));
    if (!pData)
    {
        iso_stream_unref(pInput);
        return nullptr;
    }
    pData->layout.pClass = &g_pacedClass;
    pData->layout.nRefcount = 1;
    pData->layout.pData = pData;
    pData->pInput = pInput;
    pData->pPace = pPace;
    return reinterpret_cast<IsoStream*>(pData);
}

} // namespace morvane
