/*
 * Scans a UTF-16 name once, noting where the first dot and the first other character stand, and
 * answers with a code for the rule that is broken. A forbidden character ends the scan at once;
 * the checks for dots only, a leading dot and device names follow and use the noted positions. The
 * QString overload hands its text to the pointer version.
 */
#include "ValidateFileName.h"

namespace
{
constexpr int kMaxScan = 256;

bool IsForbidden(char16_t ch)
{
    if (ch < 0x20)
        return true;
    switch (ch)
    {
    case u'"':
    case u'*':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
        return true;
    default:
        return false;
    }
}
} // namespace

int ValidateFileName(const char16_t* pszName)
{
    if (!pszName || !*pszName)
        return -1;
    int nFirstDot = -1;
    int nFirstOther = -1;
    int nLength = 0;
    for (; nLength < kMaxScan && pszName[nLength]; ++nLength)
    {
        const char16_t ch = pszName[nLength];
        if (ch == u'.')
        {
            if (nFirstDot < 0)
                nFirstDot = nLength;
            continue;
        }
        if (IsForbidden(ch))
            return ch;
        if (nFirstOther < 0)
            nFirstOther = nLength;
    }
    // The terminator was not met within the scan, so 255 characters is the longest name that
    // passes.
    if (nLength == kMaxScan)
        return -1;
    if (nFirstOther < 0)
        return u'.';
    if (nFirstDot == 0)
        return 0;

    // Only the part before the first dot is compared: "con.tar.gz" gives CON and returns -4.
    const QString strBase =
        QString::fromUtf16(pszName, nFirstDot < 0 ? nLength : nFirstDot).toUpper();
    if (strBase == QLatin1String("AUX"))
        return -3;
    if (strBase == QLatin1String("CON"))
        return -4;
    if (strBase == QLatin1String("NUL"))
        return -5;
    if (strBase == QLatin1String("PRN"))
        return -6;
    if (strBase == QLatin1String("CLOCK$"))
        return -2;
    if (strBase.size() == 4 && strBase[3] >= u'1' && strBase[3] <= u'9')
    {
        // The digit's code is 49 to 57, so COM1 to COM9 give -7 to -15 and LPT1 to LPT9 give -16
        // to -24, without overlap.
        const int nDigit = strBase[3].unicode();
        if (strBase.startsWith(QLatin1String("COM")))
            return 42 - nDigit;
        if (strBase.startsWith(QLatin1String("LPT")))
            return 33 - nDigit;
    }
    return 0;
}

int ValidateFileName(const QString& strName)
{
    return ValidateFileName(reinterpret_cast<const char16_t*>(strName.utf16()));
}
