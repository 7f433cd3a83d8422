#pragma once
// Profile (INI) files with the Windows profile semantics: section and key names compare without
// case and are trimmed, values are trimmed and lose one pair of enclosing quotes, the first of
// duplicate keys and the first of duplicate sections win (later sections of the same name are
// never read or written), lines before the first section and lines that are neither a section,
// a comment (';') nor "key=value" are ignored on read. Edits change only the lines they concern;
// everything else keeps its bytes. Files are read as UTF-16LE with BOM or UTF-8 (with or without
// BOM), otherwise as the locale's 8-bit encoding; a file keeps its encoding and line endings on
// write, and a file created here is UTF-16LE with BOM and CRLF.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace os
{

class CProfileFile
{
public:
    enum class Encoding
    {
        Utf16LE,  // with BOM
        Utf8Bom,  // UTF-8 with BOM
        Utf8,     // UTF-8 without BOM
        Local8Bit // not valid UTF-8: the locale's 8-bit encoding
    };

    // An empty profile that serializes as a new file: UTF-16LE with BOM, CRLF.
    CProfileFile() = default;

    // Parses the bytes of a file; an empty array is an empty new profile.
    static CProfileFile FromBytes(const QByteArray& bytes);
    // The file's bytes: unchanged lines exactly as read, changed and new lines in the file's
    // encoding and line ending.
    QByteArray ToBytes() const;

    // Reads a file; a missing file gives an empty new profile. False (and an empty profile) when
    // the file exists but cannot be read.
    bool Load(const QString& strPath);
    // Replaces the file atomically (temporary file in the same folder, then rename), keeping the
    // permission bits of the file it replaces. False, with the old file intact, when the folder
    // is missing or not writable, the file is not writable or the data cannot be written.
    bool Save(const QString& strPath) const;

    Encoding GetEncoding() const { return m_nEncoding; }

    // The value of a key, trimmed and unquoted; nullopt when the section or the key is missing.
    std::optional<QString> GetValue(const QString& strSection, const QString& strKey) const;
    // GetPrivateProfileString: the value, or the default without its trailing blanks.
    QString GetString(const QString& strSection, const QString& strKey,
                      const QString& strDefault) const;
    // GetPrivateProfileInt: an optional sign and the leading decimal digits of the value ("12abc"
    // is 12, "abc" and "" are 0, beyond the int range clamps); the default when the key is missing.
    int GetInt(const QString& strSection, const QString& strKey, int nDefault) const;
    // The section names in file order, each name once (as spelt at its first header).
    QStringList GetSectionNames() const;
    // The key names of a section in file order, each name once; empty when it is missing.
    QStringList GetKeyNames(const QString& strSection) const;

    // Sets a key: an existing key's line keeps everything up to its value, a new key goes after
    // the last key of its section, a new section at the end of the file. False, changing
    // nothing, for text that would break the file's structure: a line break or NUL anywhere,
    // '=' or a leading '[' or ';' in the key, ']' in the section name.
    bool SetString(const QString& strSection, const QString& strKey, const QString& strValue);
    // Removes the key's line (the first of duplicates); false when there was no such key.
    bool DeleteKey(const QString& strSection, const QString& strKey);
    // Removes the section's header and every line up to the next header; false when missing.
    bool DeleteSection(const QString& strSection);

private:
    enum class LineKind
    {
        Other, // comment, blank, text before any section, a line without '='
        Section,
        Key
    };
    struct Line
    {
        QString strText; // without the line ending
        QString strEnd;  // "\r\n", "\n", "\r", or "" for a last line without one
        // The line's original bytes in an 8-bit file until it is edited, so that text the
        // locale cannot decode is written back unchanged.
        std::optional<QByteArray> raw;
        LineKind nKind = LineKind::Other;
        QString strName;  // trimmed section or key name
        QString strValue; // trimmed and unquoted value of a key
    };

    static void Classify(Line& line);
    std::optional<std::size_t> FindSection(const QString& strSection) const;
    std::size_t SectionEnd(std::size_t nHeader) const;
    std::optional<std::size_t> FindKey(const QString& strSection, const QString& strKey) const;
    void EnsureEnded(std::size_t nLine);
    Line MakeLine(const QString& strText) const;

    std::vector<Line> m_lines;
    Encoding m_nEncoding = Encoding::Utf16LE;
    QString m_strNewLine = QStringLiteral("\r\n");
};

// The Win32 profile functions over files. Each call reads the file afresh; a per-process lock
// makes every read-modify-write whole, so concurrent writers from several threads lose nothing.

// GetPrivateProfileString: the key's value, or the default (trailing blanks removed) when the
// file, the section or the key is missing.
QString GetPrivateProfileString(const QString& strSection, const QString& strKey,
                                const QString& strDefault, const QString& strFile);
// GetPrivateProfileInt: the leading signed decimal number of the value, 0 when it has none, the
// default when the file, the section or the key is missing.
int GetPrivateProfileInt(const QString& strSection, const QString& strKey, int nDefault,
                         const QString& strFile);
// GetPrivateProfileSectionNames (the null-section form): every section name once, in file order.
QStringList GetPrivateProfileSectionNames(const QString& strFile);
// The null-key form of GetPrivateProfileString: the key names of a section, each once.
QStringList GetPrivateProfileKeyNames(const QString& strSection, const QString& strFile);

// WritePrivateProfileString: sets the key, creating the file, the section and the key as needed.
// An empty or null QString value writes "key=". False when the file cannot be read or written or
// the text would break its structure; the file is then unchanged.
bool WritePrivateProfileString(const QString& strSection, const QString& strKey,
                               const QString& strValue, const QString& strFile);
// The null-value form: deletes the key. True when the key is gone afterwards.
bool WritePrivateProfileString(const QString& strSection, const QString& strKey, std::nullptr_t,
                               const QString& strFile);
// The null-key form: deletes the whole section. True when the section is gone afterwards.
bool WritePrivateProfileString(const QString& strSection, std::nullptr_t, std::nullptr_t,
                               const QString& strFile);
// A null key with a value would otherwise turn into the key "" through QString(const char*).
bool WritePrivateProfileString(const QString& strSection, std::nullptr_t, const QString& strValue,
                               const QString& strFile) = delete;

} // namespace os
