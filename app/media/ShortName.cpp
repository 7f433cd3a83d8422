/*
 * Turns long names into upper-case 8.3 names and upper-cases whole names. The base and the
 * extension are filtered separately, then joined with an optional numeric tail. If the parent has
 * folder contents, candidates are tried against it until one is free; otherwise the first
 * candidate is returned unchecked.
 */
#include "ShortName.h"

#include "CFileNode.h"

namespace
{
constexpr qsizetype kBaseChars = 8;
constexpr qsizetype kExtensionChars = 3;
constexpr qsizetype kMaxNameChars = 256;
constexpr int kMaxCounter = 9999999;

bool IsAllowed(char16_t c)
{
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        return true;
    // The upper half of Latin-1 passes; characters above 0xFF, surrogates included, are dropped.
    if (c >= 0x80 && c <= 0xFF)
        return true;
    return QStringView(u"$%'-_@~`!(){}^#&").contains(QChar(c));
}

// Collects up to nMax characters of strName[nFrom, nEnd): allowed ones upper-cased (bWide: any
// letter, else only a to z), spaces as underscores, the rest dropped. nFrom ends up after the
// last character consumed.
QString Collect(const QString& strName, qsizetype& nFrom, qsizetype nEnd, qsizetype nMax,
                bool bWide)
{
    QString out;
    while (nFrom < nEnd && out.size() < nMax)
    {
        const char16_t c = strName.at(nFrom++).unicode();
        if (IsAllowed(c))
        {
            // An "é" therefore becomes "É" in an extension but stays "é" in a base.
            if (bWide)
                out += QChar(c).toUpper();
            else
                out += (c >= u'a' && c <= u'z') ? QChar(c - u'a' + u'A') : QChar(c);
        }
        else if (c == u' ')
        {
            out += u'_';
        }
    }
    return out;
}

QString Build(const QString& strBase, const QString& strTail, const QString& strExtension)
{
    QString result = strBase + strTail;
    if (!strExtension.isEmpty())
        result += u'.' + strExtension;
    return result;
}
} // namespace

QString MakeShortName(const QString& strName, CFileNode* pParent, const CFileNode* pNode,
                      bool bUnderscore)
{
    if (strName.isEmpty() || strName == u"." || strName == u".." || strName.size() >= kMaxNameChars)
        return {};

    // Leading dots and spaces are skipped before the dot is searched, so ".profile" has the base
    // "PROFILE" and no extension; it ends as "PROFIL~1".
    qsizetype nPos = 0;
    while (nPos < strName.size() && !IsAllowed(strName.at(nPos).unicode()))
        ++nPos;
    const qsizetype nDot = strName.indexOf(u'.', nPos);
    const qsizetype nBaseEnd = nDot < 0 ? strName.size() : nDot;

    QString strBase = Collect(strName, nPos, nBaseEnd, kBaseChars, false);
    // nPos counts from the start of the whole name, so skipped leading characters count as
    // consumed but not appended.
    const bool bTail = nBaseEnd > kBaseChars || strBase.isEmpty() || strBase.size() < nPos;
    const QChar chTail = bUnderscore ? u'_' : u'~';
    int nCounter = 0;
    QString strTail;
    if (bTail)
    {
        nCounter = 1;
        strTail = QString(chTail) + u'1';
        strBase.truncate(6);
    }

    QString strExtension;
    if (nDot >= 0)
    {
        qsizetype nExt = nDot + 1;
        // Later dots are dropped, not treated as separators: "a.b.cd" gets the extension "BCD".
        strExtension = Collect(strName, nExt, strName.size(), kExtensionChars, true);
    }

    QString strResult = Build(strBase, strTail, strExtension);
    FolderContents* pFolder = pParent ? pParent->GetFolder(false) : nullptr;
    if (!pFolder)
        return strResult;
    while (pFolder->IsNameTaken(strResult, pNode, bUnderscore))
    {
        // A name without a tail starts at 0, so its first clash gives 1.
        if (++nCounter > kMaxCounter)
            return {};
        strTail = QString(chTail) + QString::number(nCounter);
        // The base shrinks only when the tail needs room: "MY_FILE" becomes "MY_FIL~1", and at
        // "~10" five characters remain. The largest counter has seven digits, which with the tail
        // character fill all eight places, so the length never goes negative.
        if (strBase.size() + strTail.size() > kBaseChars)
            strBase.truncate(kBaseChars - strTail.size());
        strResult = Build(strBase, strTail, strExtension);
    }
    return strResult;
}

QString UpperCaseName(const QString& strName)
{
    QString out;
    out.reserve(strName.size());
    for (qsizetype i = 0; i < strName.size(); ++i)
    {
        const QChar c = strName.at(i);
        if (c.isHighSurrogate() && i + 1 < strName.size() && strName.at(i + 1).isLowSurrogate())
        {
            const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, strName.at(i + 1)));
            // Stay in the same number of code units: a mapping across planes is not taken.
            if (QChar::requiresSurrogates(upper))
            {
                out += QChar(QChar::highSurrogate(upper));
                out += QChar(QChar::lowSurrogate(upper));
            }
            else
            {
                out += c;
                out += strName.at(i + 1);
            }
            // The low surrogate was already written with its partner.
            ++i;
            continue;
        }
        out += c.toUpper();
    }
    return out;
}
