#include "IptcReader.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>

#include <cstdio>
#include <cstring>
#include <memory>

// libiptcdata names its record-number enumeration IptcRecord, as the record of this program is
// named; the library's one is renamed here, the only place both meet.
#define IptcRecord LibIptcRecord
#include <libiptcdata/iptc-data.h>
#include <libiptcdata/iptc-jpeg.h>
#undef IptcRecord

namespace
{

// The datasets of record 2 kept as single texts; keywords (2:25) go to the list.
struct DatasetMember
{
    unsigned int nTag;
    QString IptcRecord::*pMember;
};

constexpr unsigned int kKeywords = 25;

constexpr DatasetMember kDatasets[] = {
    {5, &IptcRecord::m_strObjectName},
    {10, &IptcRecord::m_strUrgency},
    {15, &IptcRecord::m_strCategory},
    {20, &IptcRecord::m_strSupplementalCategory},
    {40, &IptcRecord::m_strSpecialInstructions},
    {55, &IptcRecord::m_strDateCreated},
    {80, &IptcRecord::m_strByline},
    {85, &IptcRecord::m_strBylineTitle},
    {90, &IptcRecord::m_strCity},
    {95, &IptcRecord::m_strProvinceState},
    {101, &IptcRecord::m_strCountryName},
    {103, &IptcRecord::m_strTransmissionReference},
    {105, &IptcRecord::m_strHeadline},
    {110, &IptcRecord::m_strCredit},
    {115, &IptcRecord::m_strSource},
    {116, &IptcRecord::m_strRightsNotice},
    {120, &IptcRecord::m_strCaption},
    {122, &IptcRecord::m_strWriterEditor},
};

// An APP13 segment holds at most 65533 bytes after its length field.
constexpr unsigned int kPs3BufferSize = 65536;
// A dataset's text, its terminator included.
constexpr unsigned int kTextSize = 2001;

// Holds the parsed block in the record while it is read, and releases it however the read ends.
class ParsedBlock
{
public:
    ParsedBlock(IptcRecord& record, IptcData* pData) : m_record(record)
    {
        m_record.m_pIptcData = pData;
    }
    ~ParsedBlock()
    {
        if (m_record.m_pIptcData)
            iptc_data_unref(m_record.m_pIptcData);
        m_record.m_pIptcData = nullptr;
    }
    ParsedBlock(const ParsedBlock&) = delete;
    ParsedBlock& operator=(const ParsedBlock&) = delete;

private:
    IptcRecord& m_record;
};

// The library stores the record and dataset numbers of the file in its enumerations, whose
// declared values do not cover every byte a file may hold: read them as the integers they are.
template <class Enum>
unsigned int RawNumber(const Enum& value)
{
    static_assert(sizeof(Enum) == sizeof(unsigned int));
    unsigned int n = 0;
    std::memcpy(&n, &value, sizeof n);
    return n;
}

// The dataset as text of at most kTextSize - 1 bytes. The library leaves the text unterminated
// when the dataset fills the whole buffer, so the last byte is made the terminator here.
const char* GetText(IptcDataSet* pDataset, char (&szText)[kTextSize])
{
    const char* pszText = iptc_dataset_get_as_str(pDataset, szText, kTextSize);
    szText[kTextSize - 1] = '\0';
    return pszText;
}

// What dataset 1:90 declares for the texts of record 2. Files without it are common, and their
// texts are UTF-8 or Latin-1 whatever the reading machine's locale is.
enum class CodedCharacterSet
{
    Undeclared,
    Utf8,
    Latin1,
};

constexpr unsigned int kCodedCharacterSet = 90;

// The ISO 2022 escape sequences cameras and editors write: ESC % G for UTF-8, and the Latin-1
// designations of G1 (ESC - A) and of the 96-character set (ESC . A).
CodedCharacterSet CharacterSetOf(const unsigned char* pValue, unsigned int nSize)
{
    const QByteArrayView value(pValue, nSize);
    if (value == QByteArrayView("\x1B%G"))
        return CodedCharacterSet::Utf8;
    if (value == QByteArrayView("\x1B-A") || value == QByteArrayView("\x1B.A"))
        return CodedCharacterSet::Latin1;
    return CodedCharacterSet::Undeclared;
}

CodedCharacterSet DeclaredCharacterSet(const IptcData& data)
{
    CodedCharacterSet nCharset = CodedCharacterSet::Undeclared;
    for (unsigned int n = 0; n < data.count; ++n)
    {
        const IptcDataSet* pDataset = data.datasets[n];
        if (pDataset && RawNumber(pDataset->record) == IPTC_RECORD_OBJECT_ENV &&
            RawNumber(pDataset->tag) == kCodedCharacterSet)
            nCharset = CharacterSetOf(pDataset->data, pDataset->size);
    }
    return nCharset;
}

// Undeclared texts are taken as UTF-8 when they are valid UTF-8 (plain ASCII among them), else
// as Latin-1, which every byte sequence is.
QString DecodeText(const char* pszText, CodedCharacterSet nCharset)
{
    if (nCharset == CodedCharacterSet::Latin1)
        return QString::fromLatin1(pszText);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString strText = decoder(QByteArrayView(pszText));
    if (nCharset == CodedCharacterSet::Utf8 || !decoder.hasError())
        return strText;
    return QString::fromLatin1(pszText);
}

} // namespace

void ClearIptc(IptcRecord& record)
{
    for (const DatasetMember& dataset : kDatasets)
        (record.*dataset.pMember).clear();
    record.m_arrKeywords.clear();
}

void ReadIptc(FILE* pFile, IptcRecord& record)
{
    ClearIptc(record);
    if (!pFile)
        return;
    const auto pPs3 = std::make_unique_for_overwrite<unsigned char[]>(kPs3BufferSize);
    const int nPs3Size = iptc_jpeg_read_ps3(pFile, pPs3.get(), kPs3BufferSize);
    if (nPs3Size <= 0)
        return;
    ReadIptcBlock(pPs3.get(), static_cast<size_t>(nPs3Size), record);
}

void ReadIptcBlock(const BYTE* pBlock, size_t nSize, IptcRecord& record)
{
    ClearIptc(record);
    if (!pBlock || nSize == 0 || nSize > kPs3BufferSize)
        return;
    unsigned int nIptcLength = 0;
    const int nOffset =
        iptc_jpeg_ps3_find_iptc(pBlock, static_cast<unsigned int>(nSize), &nIptcLength);
    if (nOffset < 0)
    {
        std::fprintf(stderr, "Error: iptc_jpeg_ps3_find_iptc: %d\n", nOffset);
        return;
    }
    // The library's offset and length come from the file: the data must lie inside the block.
    if (nOffset == 0 || nIptcLength == 0 ||
        static_cast<unsigned long long>(nOffset) + nIptcLength > nSize)
        return;

    const ParsedBlock block(record, iptc_data_new_from_data(pBlock + nOffset, nIptcLength));
    const IptcData* pData = record.m_pIptcData;
    if (!pData)
        return;

    const CodedCharacterSet nCharset = DeclaredCharacterSet(*pData);
    char szText[kTextSize];
    for (unsigned int n = 0; n < pData->count; ++n)
    {
        IptcDataSet* pDataset = pData->datasets[n];
        if (!pDataset || RawNumber(pDataset->record) != IPTC_RECORD_APP_2)
            continue;
        const unsigned int nTag = RawNumber(pDataset->tag);
        if (nTag == kKeywords)
        {
            if (const char* pszText = GetText(pDataset, szText))
                record.m_arrKeywords.append(DecodeText(pszText, nCharset));
            continue;
        }
        for (const DatasetMember& dataset : kDatasets)
        {
            if (dataset.nTag != nTag)
                continue;
            if (const char* pszText = GetText(pDataset, szText))
                record.*dataset.pMember = DecodeText(pszText, nCharset);
            break;
        }
    }
}
