/*
 * Parses INI text into a list of lines, answers lookups by scanning that list, and edits it so
 * that untouched lines are written back byte for byte. FromBytes detects the encoding, splits the
 * bytes into ranges of m_source and attaches an Entry to section and key lines; ToBytes joins the
 * ranges and the edited texts again. Lookups and edits go through FindSection, SectionEnd and
 * FindKey, so they agree on which duplicate counts. The free functions at the end load a fresh
 * profile for each call under one mutex, and the writing ones save it before the lock is let go.
 */
#include "ProfileFile.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <utility>

namespace os
{

namespace
{

constexpr QByteArrayView kBomUtf16LE("\xFF\xFE", 2);
constexpr QByteArrayView kBomUtf8("\xEF\xBB\xBF", 3);
// Indexed by CProfileFile::LineEnd.
constexpr QStringView kLineEnds[] = {u"", u"\r\n", u"\n", u"\r"};

// Only these four characters count as blanks, so a no-break space, which QString::trimmed would
// strip, stays part of a name or value.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

QString Trimmed(const QString& str)
{
    qsizetype nBegin = 0;
    qsizetype nEnd = str.size();
    while (nBegin < nEnd && IsBlank(str.at(nBegin)))
        ++nBegin;
    while (nEnd > nBegin && IsBlank(str.at(nEnd - 1)))
        --nEnd;
    return str.mid(nBegin, nEnd - nBegin);
}

QString TrimmedRight(const QString& str)
{
    qsizetype nEnd = str.size();
    while (nEnd > 0 && IsBlank(str.at(nEnd - 1)))
        --nEnd;
    return str.left(nEnd);
}

// One matching pair of double or single quotes around the whole value is dropped.
QString Unquoted(const QString& str)
{
    if (str.size() >= 2 && (str.front() == u'"' || str.front() == u'\'') &&
        str.back() == str.front())
        return str.mid(1, str.size() - 2);
    return str;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString DecodeUtf16LE(QByteArrayView bytes)
{
    QString str;
    str.resize(bytes.size() / 2);
    for (qsizetype i = 0; i < str.size(); ++i)
    {
        const auto nLow = static_cast<uchar>(bytes.at(2 * i));
        const auto nHigh = static_cast<uchar>(bytes.at(2 * i + 1));
        str[i] = QChar(static_cast<char16_t>(nLow | (nHigh << 8)));
    }
    return str;
}

// The low byte goes first whatever the host's byte order: U+20AC is written as AC 20.
void AppendUtf16LE(QByteArray& out, QStringView str)
{
    for (const QChar c : str)
    {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
}

bool IsValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString str = decoder.decode(bytes); // decoding is lazy until converted
    return !decoder.hasError();
}

bool HasLineBreakOrNul(const QString& str)
{
    return str.contains(u'\r') || str.contains(u'\n') || str.contains(QChar(u'\0'));
}

// The section or key names once each, as spelt first. Qt's case-insensitive comparison folds
// each character on its own, as toCaseFolded does, so the folded names find the repeats.
class CUniqueNames
{
public:
    // After "Path", a later "PATH" folds to the same string and is dropped, so the list keeps the
    // order and spelling of first appearance.
    void Add(const QString& strName)
    {
        QString strFolded = strName.toCaseFolded();
        if (m_folded.contains(strFolded))
            return;
        m_folded.insert(std::move(strFolded));
        m_names.append(strName);
    }
    // Moves the list out, so it is the last call on the object.
    QStringList Take() { return std::move(m_names); }

private:
    QStringList m_names;
    QSet<QString> m_folded;
};

std::mutex& ProfileMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

} // namespace

// Sets the encoding and the source before anything is decoded, because Text depends on both. An
// empty input returns the default profile, which writes UTF-16LE with CRLF.
CProfileFile CProfileFile::FromBytes(const QByteArray& bytes)
{
    CProfileFile profile;
    if (bytes.isEmpty())
        return profile;

    profile.m_source = bytes;
    qsizetype nBegin = 0;
    qsizetype nEnd = bytes.size();
    qsizetype nWidth = 1; // bytes per code unit
    if (bytes.startsWith(kBomUtf16LE))
    {
        profile.m_nEncoding = Encoding::Utf16LE;
        nBegin = kBomUtf16LE.size();
        nWidth = 2;
        // A file of 7 bytes has 5 after the BOM, so nEnd drops to 6 and the last byte goes to
        // m_tail. From here on the range holds whole code units, and unitAt can read two bytes
        // without passing the end.
        nEnd -= (nEnd - nBegin) % 2;
        profile.m_tail = bytes.sliced(nEnd);
    }
    else if (bytes.startsWith(kBomUtf8))
    {
        profile.m_nEncoding = Encoding::Utf8Bom;
        nBegin = kBomUtf8.size();
    }
    else
        profile.m_nEncoding = IsValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Local8Bit;

    // Line breaks are CRLF, LF or a lone CR, in code units of the file's width. Counted first,
    // so that a large file's lines get their memory at once.
    const auto unitAt = [&](qsizetype i)
    {
        const auto nLow = static_cast<uchar>(bytes.at(i));
        return nWidth == 1 ? char16_t(nLow)
                           : char16_t(nLow | (static_cast<uchar>(bytes.at(i + 1)) << 8));
    };
    const auto forEachLine = [&](const auto& add)
    {
        qsizetype nLine = nBegin;
        // Stepping by whole units matters for UTF-16: U+0A05 is stored as 05 0A, and a search by
        // bytes would take its second byte for a line feed.
        for (qsizetype i = nBegin; i < nEnd; i += nWidth)
        {
            const char16_t c = unitAt(i);
            if (c != u'\n' && c != u'\r')
                continue;
            qsizetype nNext = i + nWidth;
            LineEnd nLineEnd = LineEnd::Lf;
            // The bound check comes first, since a CR may be the last unit of the file; it then
            // counts as a lone CR.
            if (c == u'\r' && nNext < nEnd && unitAt(nNext) == u'\n')
            {
                nLineEnd = LineEnd::CrLf;
                nNext += nWidth;
            }
            else if (c == u'\r')
                nLineEnd = LineEnd::Cr;
            add(nLine, i - nLine, nLineEnd);
            nLine = nNext;
            // The loop's own increment adds nWidth again, so i stops one unit short of the next
            // line. For CRLF this skips the LF, which would otherwise count as a second, empty
            // line.
            i = nNext - nWidth;
        }
        // Only text after the last break makes an unended line: "a\nb" gives two lines, the second
        // with LineEnd::None, while "a\n" gives just one.
        if (nLine < nEnd)
            add(nLine, nEnd - nLine, LineEnd::None);
    };
    std::size_t nLines = 0;
    forEachLine([&](qsizetype, qsizetype, LineEnd) { ++nLines; });
    profile.m_lines.reserve(nLines);
    forEachLine(
        [&](qsizetype nLine, qsizetype nSize, LineEnd nLineEnd) {
            // Offsets rather than pointers are kept, so copying or moving the profile leaves its
            // lines valid.
            profile.m_lines.push_back({nLine, nSize, nullptr, nLineEnd});
        });

    // Empty lines skip decoding, as they could only come out as Other with a null entry.
    for (Line& line : profile.m_lines)
    {
        if (line.nSize > 0)
            line.pEntry = MakeEntry(profile.Text(line), false);
    }
    // New lines take the ending of the first line that has one, even in a file of mixed endings. A
    // file without any break keeps the default CRLF.
    const auto nFirstEnded =
        std::find_if(profile.m_lines.begin(), profile.m_lines.end(),
                     [](const Line& line) { return line.nEnd != LineEnd::None; });
    if (nFirstEnded != profile.m_lines.end())
        profile.m_nNewLine = nFirstEnded->nEnd;
    return profile;
}

// The BOM lies outside every line's range, so it is written from m_nEncoding. Line endings are
// encoded again rather than copied, which gives the same bytes because they were recognised in
// that encoding.
QByteArray CProfileFile::ToBytes() const
{
    QByteArray out;
    out.reserve(m_source.size() + kBomUtf8.size());
    if (m_nEncoding == Encoding::Utf16LE)
        out += kBomUtf16LE;
    else if (m_nEncoding == Encoding::Utf8Bom)
        out += kBomUtf8;

    const auto append = [&](QStringView str)
    {
        if (m_nEncoding == Encoding::Utf16LE)
            AppendUtf16LE(out, str);
        else if (m_nEncoding == Encoding::Local8Bit)
            out += str.toLocal8Bit();
        else
            out += str.toUtf8();
    };
    for (const Line& line : m_lines)
    {
        // Only an edited or added line carries text. The others are copied from m_source without
        // being decoded, so bytes that do not survive a round trip through QString are kept.
        if (line.pEntry && line.pEntry->text)
            append(*line.pEntry->text);
        else
            out += QByteArrayView(m_source).sliced(line.nBegin, line.nSize);
        append(kLineEnds[static_cast<std::size_t>(line.nEnd)]);
    }
    out += m_tail;
    return out;
}

bool CProfileFile::Load(const QString& strPath)
{
    *this = CProfileFile();
    QFile file(strPath);
    // A missing file counts as success, which is what lets a write create it.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A read that broke off part way is refused; parsing the part that arrived would let a later
    // Save replace the whole file with it.
    if (file.error() != QFileDevice::NoError)
        return false;
    *this = FromBytes(bytes);
    return true;
}

bool CProfileFile::Save(const QString& strPath) const
{
    // QSaveFile writes a temporary file beside the target, gives it the target's permission
    // bits, refuses a target the caller may not write and never falls back to writing in place,
    // so a failure leaves the old file as it was.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = ToBytes();
    // A small file is still in the device's buffer here; commit flushes it without looking
    // whether that worked (a full disk, a file size limit) and would put a short file in place.
    if (file.write(bytes) != bytes.size() || !file.flush())
    {
        // Drops the temporary file, so that the target is not replaced.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Classifies a line by its trimmed text, with the section test first: "[a]b=c" is section "a", and
// what follows the bracket is ignored. "[a=b" has no closing bracket and is a key named "[a".
// ";x=1" is a comment, and "=5" is a key with an empty name.
std::shared_ptr<const CProfileFile::Entry> CProfileFile::MakeEntry(const QString& strText,
                                                                   bool bEdited)
{
    Entry entry;
    const QString strTrim = Trimmed(strText);
    // A closing bracket can be found at index 1 at the earliest, since index 0 is the opening one,
    // so "[]" is a section with an empty name and -1 means no section.
    const qsizetype nClose = strTrim.startsWith(u'[') ? strTrim.indexOf(u']') : -1;
    const qsizetype nEq = strTrim.startsWith(u';') ? -1 : strTrim.indexOf(u'=');
    if (nClose > 0)
    {
        entry.nKind = LineKind::Section;
        entry.strName = Trimmed(strTrim.mid(1, nClose - 1));
    }
    else if (nEq >= 0)
    {
        entry.nKind = LineKind::Key;
        entry.strName = Trimmed(strTrim.left(nEq));
        // Trimming comes before unquoting, so blanks inside the quotes survive: = " a " gives the
        // value " a " with both its blanks.
        entry.strValue = Unquoted(Trimmed(strTrim.mid(nEq + 1)));
    }
    else if (!bEdited)
        return nullptr; // an Other line as read needs nothing beyond its bytes
    // Set only for edits, since the presence of text is what tells ToBytes and Text to stop using
    // the source bytes.
    if (bEdited)
        entry.text = strText;
    return std::make_shared<const Entry>(std::move(entry));
}

CProfileFile::LineKind CProfileFile::Kind(const Line& line)
{
    return line.pEntry ? line.pEntry->nKind : LineKind::Other;
}

// Returns the line without its ending. For an edited line the source range is meaningless, so the
// stored text has to be tried first.
QString CProfileFile::Text(const Line& line) const
{
    if (line.pEntry && line.pEntry->text)
        return *line.pEntry->text;
    const QByteArrayView bytes = QByteArrayView(m_source).sliced(line.nBegin, line.nSize);
    switch (m_nEncoding)
    {
    case Encoding::Utf16LE:
        return DecodeUtf16LE(bytes);
    case Encoding::Local8Bit:
        return QString::fromLocal8Bit(bytes);
    case Encoding::Utf8Bom:
    case Encoding::Utf8:
        break;
    }
    return QString::fromUtf8(bytes);
}

// Compares trimmed names without case and stops at the first match, which makes later sections of
// the same name unreachable. Kind is tested first because pEntry may be null on other lines.
std::optional<std::size_t> CProfileFile::FindSection(const QString& strSection) const
{
    const QString strName = Trimmed(strSection);
    for (std::size_t i = 0; i < m_lines.size(); ++i)
    {
        if (Kind(m_lines[i]) == LineKind::Section && SameName(m_lines[i].pEntry->strName, strName))
            return i;
    }
    return std::nullopt;
}

// Gives the index one past the section's last line, which is the next header or the end of the
// file. Comments and blank lines just above the next header therefore belong to this section, and
// DeleteSection removes them with it.
std::size_t CProfileFile::SectionEnd(std::size_t nHeader) const
{
    std::size_t i = nHeader + 1;
    while (i < m_lines.size() && Kind(m_lines[i]) != LineKind::Section)
        ++i;
    return i;
}

std::optional<std::size_t> CProfileFile::FindKey(const QString& strSection,
                                                 const QString& strKey) const
{
    const auto nHeader = FindSection(strSection);
    if (!nHeader)
        return std::nullopt;
    const QString strName = Trimmed(strKey);
    const std::size_t nEnd = SectionEnd(*nHeader);
    for (std::size_t i = *nHeader + 1; i < nEnd; ++i)
    {
        if (Kind(m_lines[i]) == LineKind::Key && SameName(m_lines[i].pEntry->strName, strName))
            return i;
    }
    return std::nullopt;
}

// Needed before a line is placed after this one: an unended "a=1" followed by "b=2" would
// otherwise be written as "a=1b=2".
void CProfileFile::EnsureEnded(std::size_t nLine)
{
    if (m_lines[nLine].nEnd == LineEnd::None)
        m_lines[nLine].nEnd = m_nNewLine;
}

// nBegin and nSize stay 0, which is harmless because MakeEntry with bEdited true returns an entry
// carrying text.
CProfileFile::Line CProfileFile::MakeLine(const QString& strText) const
{
    Line line;
    line.pEntry = MakeEntry(strText, true);
    line.nEnd = m_nNewLine;
    return line;
}

std::optional<QString> CProfileFile::GetValue(const QString& strSection,
                                              const QString& strKey) const
{
    const auto nLine = FindKey(strSection, strKey);
    if (!nLine)
        return std::nullopt;
    return m_lines[*nLine].pEntry->strValue;
}

// A key that is present with an empty value returns the empty string, not the default; only a
// missing section or key brings the default in.
QString CProfileFile::GetString(const QString& strSection, const QString& strKey,
                                const QString& strDefault) const
{
    const auto value = GetValue(strSection, strKey);
    return value ? *value : TrimmedRight(strDefault);
}

// Parses by hand, stopping at the first character that is not an ASCII digit. A sign with no
// digits after it gives 0.
int CProfileFile::GetInt(const QString& strSection, const QString& strKey, int nDefault) const
{
    const auto value = GetValue(strSection, strKey);
    if (!value)
        return nDefault;

    const QString& str = *value;
    qsizetype i = 0;
    bool bNegative = false;
    if (i < str.size() && (str.at(i) == u'+' || str.at(i) == u'-'))
        bNegative = str.at(i++) == u'-';
    // One above INT_MAX, so that negating it gives exactly INT_MIN. Capping at every digit keeps
    // nValue * 10 far inside long long however many digits follow: "99999999999" ends as
    // 2147483647 and "-99999999999" as -2147483648.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long nValue = 0;
    for (; i < str.size() && str.at(i) >= u'0' && str.at(i) <= u'9'; ++i)
        nValue = std::min(nValue * 10 + (str.at(i).unicode() - u'0'), kLimit);
    if (bNegative)
        return static_cast<int>(-nValue);
    return static_cast<int>(std::min<long long>(nValue, INT_MAX));
}

QStringList CProfileFile::GetSectionNames() const
{
    CUniqueNames names;
    for (const Line& line : m_lines)
    {
        if (Kind(line) == LineKind::Section)
            names.Add(line.pEntry->strName);
    }
    return names.Take();
}

// Lists the keys of the first section with this name, the same one GetValue reads. A key repeated
// in it appears once, and its first line is the one whose value is returned.
QStringList CProfileFile::GetKeyNames(const QString& strSection) const
{
    CUniqueNames names;
    const auto nHeader = FindSection(strSection);
    if (!nHeader)
        return {};
    const std::size_t nEnd = SectionEnd(*nHeader);
    for (std::size_t i = *nHeader + 1; i < nEnd; ++i)
    {
        if (Kind(m_lines[i]) == LineKind::Key)
            names.Add(m_lines[i].pEntry->strName);
    }
    return names.Take();
}

// Changes one existing line, or inserts a key line, or appends a header and a key line, in that
// order of preference. The names are checked before anything is touched, so a refusal leaves the
// profile as it was.
bool CProfileFile::SetString(const QString& strSection, const QString& strKey,
                             const QString& strValue)
{
    const QString strSectionName = Trimmed(strSection);
    const QString strKeyName = Trimmed(strKey);
    // Each of these would be read back as something else: a key "a=b" with value "c" would return
    // as key "a" with value "b=c", and a line break in a value would start a line of its own.
    if (HasLineBreakOrNul(strSectionName) || strSectionName.contains(u']') ||
        HasLineBreakOrNul(strKeyName) || strKeyName.contains(u'=') || strKeyName.startsWith(u'[') ||
        strKeyName.startsWith(u';') || HasLineBreakOrNul(strValue))
        return false;

    if (const auto nLine = FindKey(strSectionName, strKeyName))
    {
        // Keep the indent, the key as spelt and the blanks around '='; replace only the value.
        Line& line = m_lines[*nLine];
        const QString strText = Text(line);
        // A Key line contains '=', so indexOf cannot give -1 here. For "  Name = old" nValue ends
        // on the 'o', and the line becomes "  Name = new"; blanks after the old value and quotes
        // around it go with it.
        qsizetype nValue = strText.indexOf(u'=') + 1;
        while (nValue < strText.size() && IsBlank(strText.at(nValue)))
            ++nValue;
        // Only the entry is replaced, so the line keeps its own ending even where that differs
        // from m_nNewLine. Other copies of the profile that share the old entry are not affected.
        line.pEntry = MakeEntry(strText.left(nValue) + strValue, true);
        return true;
    }

    const QString strKeyLine = strKeyName + u'=' + strValue;
    if (const auto nHeader = FindSection(strSectionName))
    {
        // Starts at the header, so a section without keys gets its first one directly below it.
        // With the header at 3, keys at 4 and 5, a blank line at 6 and the next header at 7,
        // nAfter ends as 5 and the new line becomes index 6, ahead of the blank one.
        std::size_t nAfter = *nHeader;
        const std::size_t nEnd = SectionEnd(*nHeader);
        for (std::size_t i = *nHeader + 1; i < nEnd; ++i)
        {
            if (Kind(m_lines[i]) == LineKind::Key)
                nAfter = i;
        }
        EnsureEnded(nAfter);
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(nAfter + 1),
                       MakeLine(strKeyLine));
        return true;
    }

    if (!m_lines.empty())
        EnsureEnded(m_lines.size() - 1);
    // Both lines are built with m_nNewLine, so a file that ended without a line break has one
    // after this.
    m_lines.push_back(MakeLine(u'[' + strSectionName + u']'));
    m_lines.push_back(MakeLine(strKeyLine));
    return true;
}

// Takes the line out together with its ending. Where the key occurs twice, the second line becomes
// the one that FindKey returns.
bool CProfileFile::DeleteKey(const QString& strSection, const QString& strKey)
{
    const auto nLine = FindKey(strSection, strKey);
    if (!nLine)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*nLine));
    return true;
}

// Erases from the header up to, but not including, SectionEnd. A later section of the same name
// then becomes the one that lookups find.
bool CProfileFile::DeleteSection(const QString& strSection)
{
    const auto nHeader = FindSection(strSection);
    if (!nHeader)
        return false;
    const std::size_t nEnd = SectionEnd(*nHeader);
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*nHeader),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(nEnd));
    return true;
}

QString GetPrivateProfileString(const QString& strSection, const QString& strKey,
                                const QString& strDefault, const QString& strFile)
{
    // One mutex serves every file, so calls for different files also wait for each other. It
    // orders the threads of this process only.
    const std::lock_guard lock(ProfileMutex());
    CProfileFile profile;
    profile.Load(strFile); // an unreadable file reads as an empty one: defaults
    return profile.GetString(strSection, strKey, strDefault);
}

int GetPrivateProfileInt(const QString& strSection, const QString& strKey, int nDefault,
                         const QString& strFile)
{
    const std::lock_guard lock(ProfileMutex());
    CProfileFile profile;
    // A failed Load leaves the profile empty, so its result can be ignored here and nDefault is
    // returned.
    profile.Load(strFile);
    return profile.GetInt(strSection, strKey, nDefault);
}

QStringList GetPrivateProfileSectionNames(const QString& strFile)
{
    const std::lock_guard lock(ProfileMutex());
    CProfileFile profile;
    profile.Load(strFile);
    return profile.GetSectionNames();
}

QStringList GetPrivateProfileKeyNames(const QString& strSection, const QString& strFile)
{
    const std::lock_guard lock(ProfileMutex());
    CProfileFile profile;
    profile.Load(strFile);
    return profile.GetKeyNames(strSection);
}

bool WritePrivateProfileString(const QString& strSection, const QString& strKey,
                               const QString& strValue, const QString& strFile)
{
    const std::lock_guard lock(ProfileMutex());
    CProfileFile profile;
    // The order of the && chain protects the file: when Load fails, Save is not reached, and a
    // file that could not be read is not replaced by one holding only the new key. Text refused by
    // SetString also ends the chain before Save.
    return profile.Load(strFile) && profile.SetString(strSection, strKey, strValue) &&
           profile.Save(strFile);
}

bool WritePrivateProfileString(const QString& strSection, const QString& strKey, std::nullptr_t,
                               const QString& strFile)
{
    const std::lock_guard lock(ProfileMutex());
    CProfileFile profile;
    if (!profile.Load(strFile))
        return false;
    // With no such key there is nothing to write, so the call succeeds without touching the disk,
    // and a missing file is not created by a deletion.
    return !profile.DeleteKey(strSection, strKey) || profile.Save(strFile);
}

bool WritePrivateProfileString(const QString& strSection, std::nullptr_t, std::nullptr_t,
                               const QString& strFile)
{
    const std::lock_guard lock(ProfileMutex());
    CProfileFile profile;
    if (!profile.Load(strFile))
        return false;
    // As with a key, a missing section is a success that writes nothing; only a real removal
    // depends on the result of Save.
    return !profile.DeleteSection(strSection) || profile.Save(strFile);
}

} // namespace os
