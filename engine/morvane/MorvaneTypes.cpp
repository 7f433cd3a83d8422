/*
 * Converts a disc name to and from the fixed-size volume record; a name of full length is ended by
 * the limit.
 */
#include "MorvaneTypes.h"

namespace morvane
{

CD_VOLUME_INFO MakeVolumeInfo(const QString& strName)
{
    CD_VOLUME_INFO info;
    qsizetype nLen = std::min<qsizetype>(strName.size(), kVolumeNameMax);
    // A pair cut at the limit loses both halves, leaving 31 units.
    if (nLen > 0 && nLen < strName.size() && strName.at(nLen - 1).isHighSurrogate())
        --nLen;
    for (qsizetype i = 0; i < nLen; ++i)
        info.szVolumeName[i] = strName.at(i).unicode();
    return info;
}

QString GetVolumeName(const CD_VOLUME_INFO& info)
{
    qsizetype nLen = 0;
    while (nLen < kVolumeNameMax && info.szVolumeName[nLen] != 0)
        ++nLen;
    return QString::fromUtf16(info.szVolumeName, nLen);
}

} // namespace morvane
