#pragma once
// Contents matched by size first: two files can only hold the same bytes when they have the same
// size, so a file whose size no known content has needs no content key, and neither does the
// known content. Keys are made only on a size collision, on both sides, and a known content
// keeps the key it got (each is made once). The disc library asks by size first in the same way
// (its files table answers whether some disc holds the size before the MD5 is read).

#include "os/WinTypes.h"

#include <QString>

#include <functional>
#include <unordered_map>
#include <vector>

class SizeFirstMatcher
{
public:
    // The caller's name for a content (a compilation entry, say); one content per tag.
    using Tag = void*;
    // Makes the key of a local file (the key cache, or the file read): empty when it cannot.
    using KeyOf = std::function<QString(const QString& strPath)>;

    // Known content of nSize bytes: its key when known, else strSource, the local file it is
    // keyed from on a collision. Without either it matches nothing. A tag added again is
    // replaced.
    void Add(Tag tag, ULONGLONG nSize, const QString& strKey, const QString& strSource = {});
    void Remove(Tag tag);
    void Clear();
    bool HasSize(ULONGLONG nSize) const { return m_bySize.count(nSize) != 0; }
    bool IsEmpty() const { return m_sizeOf.empty(); }

    // The known contents equal to the local file strPath of nSize bytes, in the order added.
    // Nothing is keyed when no known content has the size; else the file's key is made (and
    // given in *pKey, which may be null; empty when it was not made) and so are those of the
    // known contents of that size that have none yet.
    std::vector<Tag> Match(const QString& strPath, ULONGLONG nSize, const KeyOf& fnKeyOf,
                           QString* pKey = nullptr);
    // The same for content whose key is known already (empty: matches nothing).
    std::vector<Tag> MatchKey(const QString& strKey, ULONGLONG nSize, const KeyOf& fnKeyOf);

private:
    struct Content
    {
        Tag tag = nullptr;
        QString strKey;
        QString strSource; // emptied once tried, so that an unreadable file is read once
    };

    std::unordered_map<ULONGLONG, std::vector<Content>> m_bySize;
    std::unordered_map<Tag, ULONGLONG> m_sizeOf;
};
