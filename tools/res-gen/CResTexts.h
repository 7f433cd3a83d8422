#pragma once
// The texts of one interface language: "KEY = text" lines in UTF-8, with the module's language
// code and LANGID given by "@language CODE" and "@langid 0xNNNN".

#include <map>
#include <string>

namespace resgen
{

class CResTexts
{
public:
    struct Entry
    {
        std::string strText; // UTF-8, escapes resolved
        int nLine = 0;
    };

    // Parses the file; false with a message naming file and line on any fault (duplicate keys,
    // bad escapes, text that is not UTF-8, missing directives).
    bool Load(const std::string& strPath, std::string& strError);

    const std::string& Path() const { return m_strPath; }
    const std::string& Language() const { return m_strLanguage; }
    unsigned int LangId() const { return m_nLangId; }
    const std::map<std::string, Entry>& Texts() const { return m_texts; }
    // Null when the key has no text.
    const Entry* Find(const std::string& strKey) const;

private:
    std::string m_strPath;
    std::string m_strLanguage;
    unsigned int m_nLangId = 0;
    std::map<std::string, Entry> m_texts;
};

// True when str is well-formed UTF-8 without overlong forms, surrogates or code points past
// U+10FFFF.
bool IsValidUtf8(const std::string& str);

} // namespace resgen
