/*
 * Compares one language's texts with the layout's keys and with the English texts. CheckTexts
 * first walks the layout keys, looking each one up in both sets of texts, then walks the texts
 * once more to find keys the layout lacks. The two helpers reduce a text to what translations must
 * agree on, its conversions and its accelerators. Faults are gathered, not thrown, so one run
 * shows them all and an empty result means success.
 */
#include "ResCheck.h"

#include <cctype>
#include <cstring>
#include <set>

namespace resgen
{

std::vector<std::string> FormatSpecifiers(const std::string& strText)
{
    std::vector<std::string> specs;
    for (size_t i = 0; i < strText.size(); ++i)
    {
        if (strText[i] != '%')
            continue;
        if (i + 1 < strText.size() && strText[i + 1] == '%')
        {
            ++i;
            continue;
        }
        // j looks ahead while i stays on the percent sign. A space is not taken as a flag, so "50%
        // done" yields nothing.
        size_t j = i + 1;
        while (j < strText.size() && std::strchr("-+#0", strText[j]))
            ++j;
        while (j < strText.size() &&
               (std::isdigit(static_cast<unsigned char>(strText[j])) || strText[j] == '*'))
            ++j;
        if (j < strText.size() && strText[j] == '.')
        {
            ++j;
            while (j < strText.size() &&
                   (std::isdigit(static_cast<unsigned char>(strText[j])) || strText[j] == '*'))
                ++j;
        }
        while (j < strText.size() && std::strchr("hlLqjzt", strText[j]))
            ++j;
        if (j < strText.size() && std::strchr("diouxXeEfFgGaAcCsSp", strText[j]))
        {
            specs.push_back(strText.substr(i, j - i + 1));
            // Only a complete conversion moves i; otherwise the scan resumes right after the
            // percent sign, so "%5%d" still yields "%d".
            i = j;
        }
    }
    return specs;
}

int AcceleratorCount(const std::string& strText)
{
    int nCount = 0;
    for (size_t i = 0; i < strText.size(); ++i)
    {
        if (strText[i] != '&')
            continue;
        // Pairs are taken from the left: "&&&File" is one literal ampersand and one accelerator.
        if (i + 1 < strText.size() && strText[i + 1] == '&')
            ++i;
        else
            ++nCount;
    }
    return nCount;
}

std::vector<std::string> CheckTexts(const CResLayout& layout, const CResTexts& texts,
                                    const CResTexts& english)
{
    std::vector<std::string> errors;
    auto where = [&](const CResTexts::Entry& entry)
    { return texts.Path() + ":" + std::to_string(entry.nLine) + ": "; };
    std::set<std::string> known;
    for (const RES_TEXT_KEY& key : layout.TextKeys())
    {
        // Recorded before the checks below can skip the key, as the last loop needs every layout
        // key.
        known.insert(key.strKey);
        const CResTexts::Entry* pEntry = texts.Find(key.strKey);
        if (!pEntry)
        {
            errors.push_back(texts.Path() + ": no text for " + key.strKey);
            continue;
        }
        if (pEntry->strText.empty())
        {
            errors.push_back(where(*pEntry) + "the text of " + key.strKey + " is empty");
            continue;
        }
        const CResTexts::Entry* pEnglish = english.Find(key.strKey);
        if (!pEnglish)
            continue; // reported when the English module itself is checked
        // Order and spelling both count: "%s %d" differs from "%d %s", and "%d" from "%i".
        if (FormatSpecifiers(pEntry->strText) != FormatSpecifiers(pEnglish->strText))
            errors.push_back(where(*pEntry) + key.strKey +
                             " has other format conversions than the English text");
        if (AcceleratorCount(pEntry->strText) != AcceleratorCount(pEnglish->strText))
            errors.push_back(where(*pEntry) + key.strKey +
                             " has another number of & accelerators than the English text");
    }
    for (const auto& [strKey, entry] : texts.Texts())
        if (!known.count(strKey))
            errors.push_back(where(entry) + strKey + " is not in the layout");
    return errors;
}

} // namespace resgen
