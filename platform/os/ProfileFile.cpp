#include "ProfileFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <mutex>
#include <utility>

namespace os
{

namespace
{

constexpr QByteArrayView kBomUtf16LE("\xFF\xFE", 2);
constexpr QByteArrayView kBomUtf8("\xEF\xBB\xBF", 3);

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

// Splits text into (line, ending) pairs; endings are CRLF, LF or a lone CR.
template <typename S>
std::vector<std::pair<S, S>> SplitLines(const S& text)
{
    std::vector<std::pair<S, S>> lines;
    const qsizetype nSize = text.size();
    qsizetype nStart = 0;
    for (qsizetype i = 0; i < nSize; ++i)
    {
        const auto c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        const qsizetype nNext =
            (c == u'\r' && i + 1 < nSize && text.at(i + 1) == u'\n') ? i + 2 : i + 1;
        lines.emplace_back(text.mid(nStart, i - nStart), text.mid(i, nNext - i));
        nStart = nNext;
        i = nNext - 1;
    }
    if (nStart < nSize)
        lines.emplace_back(text.mid(nStart), S());
    return lines;
}

QString DecodeUtf16LE(const QByteArray& bytes, qsizetype nOffset)
{
    QString str;
    str.resize((bytes.size() - nOffset) / 2);
    for (qsizetype i = 0; i < str.size(); ++i)
    {
        const auto nLow = static_cast<uchar>(bytes.at(nOffset + 2 * i));
        const auto nHigh = static_cast<uchar>(bytes.at(nOffset + 2 * i + 1));
        str[i] = QChar(static_cast<char16_t>(nLow | (nHigh << 8)));
    }
    return str;
}

void AppendUtf16LE(QByteArray& out, const QString& str)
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

std::mutex& ProfileMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

} // namespace

CProfileFile CProfileFile::FromBytes(const QByteArray& bytes)
{
    CProfileFile profile;
    if (bytes.isEmpty())
        return profile;

    if (bytes.startsWith(kBomUtf16LE))
    {
        profile.m_nEncoding = Encoding::Utf16LE;
        for (auto& [strText, strEnd] : SplitLines(DecodeUtf16LE(bytes, kBomUtf16LE.size())))
        {
            Line line;
            line.strText = std::move(strText);
            line.strEnd = std::move(strEnd);
            profile.m_lines.push_back(std::move(line));
        }
    }
    else
    {
        QByteArray body = bytes;
        if (bytes.startsWith(kBomUtf8))
        {
            profile.m_nEncoding = Encoding::Utf8Bom;
            body = bytes.mid(kBomUtf8.size());
        }
        else
            profile.m_nEncoding = IsValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Local8Bit;

        const bool bLocal = profile.m_nEncoding == Encoding::Local8Bit;
        for (auto& [text, end] : SplitLines(body))
        {
            Line line;
            line.strText = bLocal ? QString::fromLocal8Bit(text) : QString::fromUtf8(text);
            line.strEnd = QString::fromLatin1(end);
            if (bLocal)
                line.raw = std::move(text);
            profile.m_lines.push_back(std::move(line));
        }
    }

    for (Line& line : profile.m_lines)
        Classify(line);
    for (const Line& line : profile.m_lines)
    {
        if (!line.strEnd.isEmpty())
        {
            profile.m_strNewLine = line.strEnd;
            break;
        }
    }
    return profile;
}

QByteArray CProfileFile::ToBytes() const
{
    QByteArray out;
    if (m_nEncoding == Encoding::Utf16LE)
    {
        out = kBomUtf16LE.toByteArray();
        for (const Line& line : m_lines)
            AppendUtf16LE(out, line.strText + line.strEnd);
        return out;
    }

    if (m_nEncoding == Encoding::Utf8Bom)
        out = kBomUtf8.toByteArray();
    for (const Line& line : m_lines)
    {
        if (line.raw)
            out += *line.raw;
        else
            out += m_nEncoding == Encoding::Local8Bit ? line.strText.toLocal8Bit()
                                                      : line.strText.toUtf8();
        out += line.strEnd.toLatin1();
    }
    return out;
}

bool CProfileFile::Load(const QString& strPath)
{
    *this = CProfileFile();
    QFile file(strPath);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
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
    if (file.write(bytes) != bytes.size())
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void CProfileFile::Classify(Line& line)
{
    line.nKind = LineKind::Other;
    line.strName.clear();
    line.strValue.clear();

    const QString strTrim = Trimmed(line.strText);
    if (strTrim.startsWith(u'['))
    {
        const qsizetype nClose = strTrim.indexOf(u']');
        if (nClose > 0)
        {
            line.nKind = LineKind::Section;
            line.strName = Trimmed(strTrim.mid(1, nClose - 1));
            return;
        }
    }
    if (strTrim.startsWith(u';'))
        return;
    const qsizetype nEq = strTrim.indexOf(u'=');
    if (nEq < 0)
        return;
    line.nKind = LineKind::Key;
    line.strName = Trimmed(strTrim.left(nEq));
    line.strValue = Unquoted(Trimmed(strTrim.mid(nEq + 1)));
}

std::optional<std::size_t> CProfileFile::FindSection(const QString& strSection) const
{
    const QString strName = Trimmed(strSection);
    for (std::size_t i = 0; i < m_lines.size(); ++i)
    {
        if (m_lines[i].nKind == LineKind::Section && SameName(m_lines[i].strName, strName))
            return i;
    }
    return std::nullopt;
}

std::size_t CProfileFile::SectionEnd(std::size_t nHeader) const
{
    std::size_t i = nHeader + 1;
    while (i < m_lines.size() && m_lines[i].nKind != LineKind::Section)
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
        if (m_lines[i].nKind == LineKind::Key && SameName(m_lines[i].strName, strName))
            return i;
    }
    return std::nullopt;
}

void CProfileFile::EnsureEnded(std::size_t nLine)
{
    if (m_lines[nLine].strEnd.isEmpty())
        m_lines[nLine].strEnd = m_strNewLine;
}

CProfileFile::Line CProfileFile::MakeLine(const QString& strText) const
{
    Line line;
    line.strText = strText;
    line.strEnd = m_strNewLine;
    Classify(line);
    return line;
}

std::optional<QString> CProfileFile::GetValue(const QString& strSection,
                                              const QString& strKey) const
{
    const auto nLine = FindKey(strSection, strKey);
    if (!nLine)
        return std::nullopt;
    return m_lines[*nLine].strValue;
}

QString CProfileFile::GetString(const QString& strSection, const QString& strKey,
                                const QString& strDefault) const
{
    const auto value = GetValue(strSection, strKey);
    return value ? *value : TrimmedRight(strDefault);
}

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
    QStringList names;
    for (const Line& line : m_lines)
    {
        if (line.nKind == LineKind::Section && !names.contains(line.strName, Qt::CaseInsensitive))
            names.append(line.strName);
    }
    return names;
}

QStringList CProfileFile::GetKeyNames(const QString& strSection) const
{
    QStringList names;
    const auto nHeader = FindSection(strSection);
    if (!nHeader)
        return names;
    const std::size_t nEnd = SectionEnd(*nHeader);
    for (std::size_t i = *nHeader + 1; i < nEnd; ++i)
    {
        const Line& line = m_lines[i];
        if (line.nKind == LineKind::Key && !names.contains(line.strName, Qt::CaseInsensitive))
            names.append(line.strName);
    }
    return names;
}

bool CProfileFile::SetString(const QString& strSection, const QString& strKey,
                             const QString& strValue)
{
    const QString strSectionName = Trimmed(strSection);
    const QString strKeyName = Trimmed(strKey);
    if (HasLineBreakOrNul(strSectionName) || strSectionName.contains(u']') ||
        HasLineBreakOrNul(strKeyName) || strKeyName.contains(u'=') || strKeyName.startsWith(u'[') ||
        strKeyName.startsWith(u';') || HasLineBreakOrNul(strValue))
        return false;

    if (const auto nLine = FindKey(strSectionName, strKeyName))
    {
        // Keep the indent, the key as spelt and the blanks around '='; replace only the value.
        Line& line = m_lines[*nLine];
        qsizetype nValue = line.strText.indexOf(u'=') + 1;
        while (nValue < line.strText.size() && IsBlank(line.strText.at(nValue)))
            ++nValue;
        line.strText = line.strText.left(nValue) + strValue;
        line.raw.reset();
        Classify(line);
        return true;
    }

    const QString strKeyLine = strKeyName + u'=' + strValue;
    if (const auto nHeader = FindSection(strSectionName))
    {
        std::size_t nAfter = *nHeader;
        const std::size_t nEnd = SectionEnd(*nHeader);
        for (std::size_t i = *nHeader + 1; i < nEnd; ++i)
        {
            if (m_lines[i].nKind == LineKind::Key)
                nAfter = i;
        }
        EnsureEnded(nAfter);
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(nAfter + 1),
                       MakeLine(strKeyLine));
        return true;
    }

    if (!m_lines.empty())
        EnsureEnded(m_lines.size() - 1);
    m_lines.push_back(MakeLine(u'[' + strSectionName + u']'));
    m_lines.push_back(MakeLine(strKeyLine));
    return true;
}

bool CProfileFile::DeleteKey(const QString& strSection, const QString& strKey)
{
    const auto nLine = FindKey(strSection, strKey);
    if (!nLine)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*nLine));
    return true;
}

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
    return !profile.DeleteKey(strSection, strKey) || profile.Save(strFile);
}

bool WritePrivateProfileString(const QString& strSection, std::nullptr_t, std::nullptr_t,
                               const QString& strFile)
{
    const std::lock_guard lock(ProfileMutex());
    CProfileFile profile;
    if (!profile.Load(strFile))
        return false;
    return !profile.DeleteSection(strSection) || profile.Save(strFile);
}

} // namespace os
