/*
 * Reads one language's texts from a file of KEY = text lines, with two directives that give the
 * language code and its LANGID. CResTexts::Load goes through the file once: it trims each line,
 * splits it at the first equals sign, resolves the escapes, checks the result as UTF-8 and stores
 * it under its key with its line number. The first fault ends the load with a message. Find then
 * looks up single texts in what the last Load stored.
 */
#include "CResTexts.h"

#include <cctype>
#include <fstream>

namespace resgen
{

namespace
{

// Removes spaces and tabs at both ends and keeps those inside. A string of nothing else becomes
// empty.
std::string Trim(const std::string& str)
{
    const size_t nBegin = str.find_first_not_of(" \t");
    if (nBegin == std::string::npos)
        return {};
    const size_t nEnd = str.find_last_not_of(" \t");
    return str.substr(nBegin, nEnd - nBegin + 1);
}

// Looser than a layout name: the dot is allowed for control keys of the form DIALOG.CONTROL, and a
// digit may come first.
bool IsKey(const std::string& str)
{
    if (str.empty())
        return false;
    for (char c : str)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'))
            return false;
    return true;
}

// Resolves \n, \t and \\; any other backslash sequence is a mistake in the file.
bool Unescape(const std::string& strIn, std::string& strOut)
{
    strOut.clear();
    for (size_t i = 0; i < strIn.size(); ++i)
    {
        if (strIn[i] != '\\')
        {
            strOut += strIn[i];
            continue;
        }
        // Steps on to the character after the backslash. A backslash at the very end has none and
        // is refused. On failure strOut holds the part converted so far.
        if (++i == strIn.size())
            return false;
        switch (strIn[i])
        {
        case 'n':
            strOut += '\n';
            break;
        case 't':
            strOut += '\t';
            break;
        case '\\':
            strOut += '\\';
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

// Decodes each sequence and checks the value as well as the bit patterns, so overlong forms,
// surrogates and values above 0x10FFFF are refused. An empty string is valid.
bool IsValidUtf8(const std::string& str)
{
    const auto* p = reinterpret_cast<const unsigned char*>(str.data());
    const auto* pEnd = p + str.size();
    while (p < pEnd)
    {
        const unsigned char c = *p++;
        if (c < 0x80)
            continue;
        int nMore = 0;
        unsigned int nCode = 0;
        // The lead byte gives the number of bytes to follow and the top bits of the code. A
        // continuation byte in this place, such as 0x80, matches no branch and is refused.
        if ((c & 0xE0) == 0xC0)
        {
            nMore = 1;
            nCode = c & 0x1F;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            nMore = 2;
            nCode = c & 0x0F;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            nMore = 3;
            nCode = c & 0x07;
        }
        else
            return false;
        // Has to come before the loop, which would otherwise read past the end of a truncated
        // sequence.
        if (pEnd - p < nMore)
            return false;
        for (int i = 0; i < nMore; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each further byte adds six bits. For E2 82 AC the code goes from 0x2 to 0x82 and
            // then to 0x20AC.
            nCode = (nCode << 6) | (p[i] & 0x3F);
        }
        p += nMore;
        static const unsigned int s_nMinimum[] = {0, 0x80, 0x800, 0x10000};
        // The table gives the smallest code that needs nMore further bytes. C0 80 decodes to 0,
        // which is below 0x80, so it is refused as overlong.
        if (nCode < s_nMinimum[nMore] || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
            return false;
    }
    return true;
}

// Gives nullptr for an unknown key. The pointer leads into this object's own table, so it must not
// be used after another Load.
const CResTexts::Entry* CResTexts::Find(const std::string& strKey) const
{
    const auto it = m_texts.find(strKey);
    return it == m_texts.end() ? nullptr : &it->second;
}

// Drops the earlier contents before opening the file. After false the object may hold the texts
// read up to the fault.
bool CResTexts::Load(const std::string& strPath, std::string& strError)
{
    m_strPath = strPath;
    m_strLanguage.clear();
    m_nLangId = 0;
    m_texts.clear();
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
    {
        strError = strPath + ": cannot be read";
        return false;
    }
    int nLine = 0;
    // Captures the line counter by reference, so each message names the line being read at that
    // moment. It returns false so that callers can return its result directly.
    auto fail = [&](const std::string& strWhat)
    {
        strError = strPath + ":" + std::to_string(nLine) + ": " + strWhat;
        return false;
    };
    std::string strLine;
    while (std::getline(in, strLine))
    {
        ++nLine;
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        // A byte order mark would otherwise become part of the first key or directive, or hide a
        // leading #.
        if (nLine == 1 && strLine.compare(0, 3, "\xEF\xBB\xBF") == 0)
            strLine.erase(0, 3);
        const std::string strTrimmed = Trim(strLine);
        if (strTrimmed.empty() || strTrimmed[0] == '#')
            continue;
        if (strTrimmed[0] == '@')
        {
            // The name ends at the first space. A tab in that place stays in the name, and the
            // directive is then refused.
            const size_t nSpace = strTrimmed.find(' ');
            const std::string strName = strTrimmed.substr(0, nSpace);
            const std::string strValue =
                nSpace == std::string::npos ? std::string() : Trim(strTrimmed.substr(nSpace));
            // The code must have exactly three characters. Directives may stand anywhere in the
            // file, and a repeated one replaces the earlier value.
            if (strName == "@language" && strValue.size() == 3)
                m_strLanguage = strValue;
            else if (strName == "@langid" && strValue.size() == 6 &&
                     strValue.compare(0, 2, "0x") == 0)
            {
                // The digits are checked first because stoul would stop silently at a bad
                // character or throw when it finds no number. 0x0409 gives 1033.
                const std::string strHex = strValue.substr(2);
                if (strHex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                    return fail("bad LANGID '" + strValue + "'");
                m_nLangId = static_cast<unsigned int>(std::stoul(strHex, nullptr, 16));
            }
            else
                return fail("unknown or malformed directive '" + strTrimmed + "'");
            continue;
        }
        // Only the first equals sign separates, so KEY = a=b has the text a=b.
        const size_t nEqual = strLine.find('=');
        if (nEqual == std::string::npos)
            return fail("expected KEY = text");
        const std::string strKey = Trim(strLine.substr(0, nEqual));
        if (!IsKey(strKey))
            return fail("bad key '" + strKey + "'");
        Entry entry;
        entry.nLine = nLine;
        // Trimmed before the escapes are resolved, so a \t or \n written at either end of the text
        // survives, while plain spaces there are lost.
        if (!Unescape(Trim(strLine.substr(nEqual + 1)), entry.strText))
            return fail("bad escape in the text of " + strKey + " (use \\n, \\t or \\\\)");
        if (!IsValidUtf8(entry.strText))
            return fail("the text of " + strKey + " is not UTF-8");
        // emplace does not overwrite, so a second text for a key is reported instead of replacing
        // the first.
        if (!m_texts.emplace(strKey, std::move(entry)).second)
            return fail(strKey + " has two texts");
    }
    // Checked after the whole file because the directives have no fixed place. Zero means that no
    // LANGID was given, so @langid 0x0000 also ends here.
    if (m_strLanguage.empty() || m_nLangId == 0)
    {
        strError = strPath + ": needs both @language CODE and @langid 0xNNNN";
        return false;
    }
    return true;
}

} // namespace resgen
