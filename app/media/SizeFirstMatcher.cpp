#include "SizeFirstMatcher.h"

#include <algorithm>

void SizeFirstMatcher::Add(Tag tag, ULONGLONG nSize, const QString& strKey,
                           const QString& strSource)
{
    Remove(tag);
    if (strKey.isEmpty() && strSource.isEmpty())
        return;
    m_bySize[nSize].push_back(Content{tag, strKey, strKey.isEmpty() ? strSource : QString()});
    m_sizeOf[tag] = nSize;
}

void SizeFirstMatcher::Remove(Tag tag)
{
    const auto it = m_sizeOf.find(tag);
    if (it == m_sizeOf.end())
        return;
    const auto bucket = m_bySize.find(it->second);
    std::vector<Content>& contents = bucket->second;
    contents.erase(std::find_if(contents.begin(), contents.end(),
                                [tag](const Content& c) { return c.tag == tag; }));
    if (contents.empty())
        m_bySize.erase(bucket);
    m_sizeOf.erase(it);
}

void SizeFirstMatcher::Clear()
{
    m_bySize.clear();
    m_sizeOf.clear();
}

std::vector<SizeFirstMatcher::Tag> SizeFirstMatcher::Match(const QString& strPath, ULONGLONG nSize,
                                                           const KeyOf& fnKeyOf, QString* pKey)
{
    if (pKey)
        pKey->clear();
    if (!HasSize(nSize))
        return {};
    const QString strKey = fnKeyOf(strPath);
    if (pKey)
        *pKey = strKey;
    return MatchKey(strKey, nSize, fnKeyOf);
}

std::vector<SizeFirstMatcher::Tag> SizeFirstMatcher::MatchKey(const QString& strKey,
                                                              ULONGLONG nSize, const KeyOf& fnKeyOf)
{
    std::vector<Tag> found;
    const auto bucket = m_bySize.find(nSize);
    if (strKey.isEmpty() || bucket == m_bySize.end())
        return found;
    for (Content& content : bucket->second)
    {
        if (content.strKey.isEmpty() && !content.strSource.isEmpty())
        {
            content.strKey = fnKeyOf(content.strSource);
            content.strSource.clear();
        }
        if (content.strKey == strKey)
            found.push_back(content.tag);
    }
    return found;
}
