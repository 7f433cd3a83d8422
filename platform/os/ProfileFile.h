#pragma once
// Profile (INI) files with the Windows profile semantics: section and key names compare without
// case and are trimmed, values are trimmed and lose one pair of enclosing quotes, the first of
// duplicate keys and the first of duplicate sections win (later sections of the same name are
// never read or written), lines before the first section and lines that are neither a section,
// a comment (';') nor "key=value" are ignored on read. Edits change only the lines they concern;
// everything else keeps its bytes, even bytes that do not decode (an invalid UTF-8 sequence, an
// odd last byte of a UTF-16LE file). Files are read as UTF-16LE with BOM or UTF-8 (with or
// without BOM), otherwise as the locale's 8-bit encoding; a file keeps its encoding and line
// endings on write, and a file created here is UTF-16LE with BOM and CRLF.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // encoding and line ending, an odd last byte of a UTF-16LE file still last.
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
    enum class LineKind : std::uint8_t
    {
        Other, // comment, blank, text before any section, a line without '='
        Section,
        Key
    };
    enum class LineEnd : std::uint8_t
    {
        None, // a last line without one
        CrLf,
        Lf,
        Cr
    };
    // What a section or key line, or a line edited or added here, adds to its place in the file.
    // Shared between copies of a profile and never changed: an edit makes a new one.
    struct Entry
    {
        LineKind nKind = LineKind::Other;
        QString strName;             // trimmed section or key name
        QString strValue;            // trimmed and unquoted value of a key
        std::optional<QString> text; // the line as edited or added; else its bytes are read ones
    };
    // A line as read is its place in m_source and, for a section or key, its Entry: blank lines
    // and comments cost a few bytes, and every line not edited keeps its bytes exactly.
    struct Line
    {
        qsizetype nBegin = 0; // the line's bytes in m_source, without its ending
        qsizetype nSize = 0;
        std::shared_ptr<const Entry> pEntry; // null for an Other line as read
        LineEnd nEnd = LineEnd::None;
    };

    static std::shared_ptr<const Entry> MakeEntry(const QString& strText, bool bEdited);
    static LineKind Kind(const Line& line);
    QString Text(const Line& line) const;
    std::optional<std::size_t> FindSection(const QString& strSection) const;
    std::size_t SectionEnd(std::size_t nHeader) const;
    std::optional<std::size_t> FindKey(const QString& strSection, const QString& strKey) const;
    void EnsureEnded(std::size_t nLine);
    Line MakeLine(const QString& strText) const;

    QByteArray m_source; // the file as read; the lines as read are ranges of it
    QByteArray m_tail;   // an odd last byte of a UTF-16LE file, written back at the end
    std::vector<Line> m_lines;
    Encoding m_nEncoding = Encoding::Utf16LE;
    LineEnd m_nNewLine = LineEnd::CrLf;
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
