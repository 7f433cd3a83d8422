#include "CDiscNameIndex.h"

#include "media/CFileNode.h"

#include <algorithm>

namespace
{

// A disc node's path as the lookup compares it: the root's own name, up to its first '\\', is
// no part of it.
QString DiscPath(CFileNode* pNode)
{
    QString strDisc = pNode->GetPath(0);
    const qsizetype nSep = strDisc.indexOf(QLatin1Char('\\'));
    if (nSep > 0)
        strDisc.remove(0, nSep);
    return strDisc;
}

bool IsFileAt(CFileNode* pNode, const QString& strPath)
{
    return DiscPath(pNode).compare(strPath, Qt::CaseInsensitive) == 0;
}

} // namespace

QString CDiscNameIndex::Fold(QStringView name)
{
    QString strKey;
    strKey.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i)
    {
        const QChar ch = name[i];
        if (ch.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())
        {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(ch, name[i + 1]));
            strKey.append(QChar::highSurrogate(folded));
            strKey.append(QChar::lowSurrogate(folded));
            ++i;
        }
        else
        {
            strKey.append(ch.toCaseFolded());
        }
    }
    return strKey;
}

const CDiscNameIndex::Folder& CDiscNameIndex::FolderOf(CFileNode* pFolder)
{
    const auto [it, bNew] = m_folders.try_emplace(pFolder);
    if (bNew)
    {
        if (FolderContents* pContents = pFolder->GetFolder(false))
        {
            int nIndex = 0;
            it->second.reserve(pContents->m_children.GetCount());
            pContents->m_children.ForEach(
                [&](CFileNode* pChild)
                {
                    it->second[Fold(pChild->GetName())].push_back(Child{nIndex++, pChild});
                    return true;
                });
        }
    }
    return it->second;
}

CFileNode* CDiscNameIndex::Find(const QString& strPath)
{
    if (strPath.isEmpty() || !m_pRoot)
        return nullptr;
    if (m_pRoot->GetParent() && !strPath.contains(m_pRoot->GetName(), Qt::CaseInsensitive))
        return nullptr;
    if (!m_pRoot->IsDirectory())
        return IsFileAt(m_pRoot, strPath) ? m_pRoot : nullptr;
    // The children's paths all begin with what the root's own path gives them.
    QString strPrefix = m_pRoot->GetPath(0);
    if (m_pRoot->GetName() != u"\\")
        strPrefix += u'\\';
    const qsizetype nSep = strPrefix.indexOf(QLatin1Char('\\'));
    if (nSep > 0)
        strPrefix.remove(0, nSep);
    if (!strPath.startsWith(strPrefix, Qt::CaseInsensitive))
        return nullptr;
    return FindBelow(m_pRoot, strPath, strPrefix.size());
}

// The children of pFolder have paths that continue strPath at nStart: a file's name is all of the
// rest; a folder's name runs up to a '\\' (or is "\\" itself, which adds no separator of its own).
CFileNode* CDiscNameIndex::FindBelow(CFileNode* pFolder, const QString& strPath, qsizetype nStart)
{
    const Folder& folder = FolderOf(pFolder);
    if (folder.isEmpty())
        return nullptr;
    struct Candidate
    {
        Child child;
        qsizetype nNext; // where its children's names begin; -1 for a file
    };
    std::vector<Candidate> candidates;
    const QStringView rest = QStringView(strPath).mid(nStart);
    if (const auto it = folder.constFind(Fold(rest)); it != folder.constEnd())
    {
        for (const Child& child : *it)
            if (!child.pNode->IsDirectory())
                candidates.push_back(Candidate{child, -1});
    }
    for (qsizetype nEnd = rest.indexOf(QLatin1Char('\\')); nEnd >= 0;
         nEnd = rest.indexOf(QLatin1Char('\\'), nEnd + 1))
    {
        const QStringView name = rest.left(nEnd);
        if (name == u"\\")
            continue;
        if (const auto it = folder.constFind(Fold(name)); it != folder.constEnd())
        {
            for (const Child& child : *it)
                if (child.pNode->IsDirectory())
                    candidates.push_back(Candidate{child, nStart + nEnd + 1});
        }
    }
    if (rest.startsWith(u'\\'))
    {
        if (const auto it = folder.constFind(QStringLiteral("\\")); it != folder.constEnd())
        {
            for (const Child& child : *it)
                if (child.pNode->IsDirectory())
                    candidates.push_back(Candidate{child, nStart + 1});
        }
    }
    // In list order, as a walk of the folder meets them.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b)
              { return a.child.nIndex < b.child.nIndex; });
    for (const Candidate& candidate : candidates)
    {
        if (candidate.nNext < 0)
        {
            if (IsFileAt(candidate.child.pNode, strPath))
                return candidate.child.pNode;
        }
        else if (CFileNode* pHit = FindBelow(candidate.child.pNode, strPath, candidate.nNext))
        {
            return pHit;
        }
    }
    return nullptr;
}
