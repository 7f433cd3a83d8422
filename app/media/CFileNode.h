#pragma once
// One file or folder of a disc compilation or of a disc's contents. Folders own their children
// through a FolderContents record; a node lives while some NodeList holds it (m_nListCount),
// and the root lives as long as its owner keeps it.
//
// The disc library is built against this declaration and uses the members directly: their
// order and widths, the virtual slot order (CObject's five, then OnNodeCreated and
// OnNodeReserved) and the archive format of Serialize stay as they are. Strings are QString
// (three machine words here).
//
// Name modes (GetPath, MatchesName): 0 long name, 1 short name, 2 alt name, 3 long name
// compared without regard to case, 31 effective path.

#include "CObject.h"
#include "ExtentRecord.h"
#include "FolderContents.h"
#include "TempCopyRecord.h"
#include "ViewLink.h"
#include "os/FindData.h"
#include "os/WinTypes.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class CFileNode : public CObject
{
public:
    static constexpr DWORD kFlagOnDisc = 0x01;
    static constexpr DWORD kFlagExtents = 0x04;
    static constexpr DWORD kFlagFixedDrive = 0x40;
    static constexpr INT kBlockBytes = 2048;
    // Deepest nesting Serialize writes or reads: a hostile archive must not exhaust the stack.
    static constexpr int kMaxArchiveDepth = 4096;

    explicit CFileNode(INT nKind = 0);
    // A node for a listed file or folder. Folders get empty folder contents at once; kind 1
    // (compilation entries made from local files) gets a view link of (-1, -1).
    CFileNode(INT nKind, const os::FindData& fd, INT nLocation, const QString& strSourcePath,
              CFileNode* pParent, BYTE byGroup, bool bOnDisc);
    // Deletes the records (and so the children no other list holds) and the node's temporary
    // files.
    ~CFileNode() override;

    void Serialize(CArchive& ar) override;
    void AssertValid() const override;
    void Dump(QDebug& dc) const override;
    // Two hook slots with one shared empty body: the disc library's declaration has both, and
    // the find-data constructor calls the first as its last step.
    virtual void OnNodeCreated();
    virtual void OnNodeReserved();

    bool IsDirectory() const { return (m_dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    bool IsOnDisc() const { return (m_dwFlags & kFlagOnDisc) != 0; }
    bool HasExtentRecord() const { return (m_dwFlags & kFlagExtents) != 0; }

    const QString& GetName() const { return m_strName; }
    const QString& GetAltName() const { return m_strAltName; }
    void SetAltName(const QString& strAltName) { m_strAltName = strAltName; }
    const QString& GetSourcePath() const { return m_strSourcePath; }
    void SetSourcePath(const QString& strPath) { m_strSourcePath = strPath; }
    const QString& GetTempPath() const { return m_strTempPath; }
    void SetTempPath(const QString& strPath) { m_strTempPath = strPath; }
    const QString& GetOriginKey() const { return m_strOriginKey; }
    void SetOriginKey(const QString& strKey) { m_strOriginKey = strKey; }
    const FILETIME& GetCreationTime() const { return m_ftCreation; }
    const FILETIME& GetLastAccessTime() const { return m_ftLastAccess; }
    const FILETIME& GetLastWriteTime() const { return m_ftLastWrite; }
    ULONGLONG GetSize() const { return m_nSize; }
    DWORD GetBlocks() const { return m_nBlocks; }
    INT GetId() const { return m_nId; }
    CFileNode* GetParent() const { return m_pParent; }
    void SetParent(CFileNode* pParent) { m_pParent = pParent; }
    BYTE GetGroup() const { return m_byGroup; }
    void SetGroup(BYTE byGroup) { m_byGroup = byGroup; }
    INT GetLocation() const { return m_nLocation; }
    void SetLocation(INT nLocation) { m_nLocation = nLocation; }

    // Deletes a node whose last list membership just went. Deletions it causes in turn (the
    // node's children) are queued and done one after another, so that deleting a deep tree
    // does not nest one call per level.
    static void DeleteUnheld(CFileNode* pNode);

    // Blocks of 2048 bytes that nSize bytes occupy.
    static DWORD BlocksForSize(ULONGLONG nSize);

    void SetOnDisc(bool bOnDisc, bool bRecursive);

    // The records, made on request when bCreate is set (null when that fails for lack of
    // memory). GetFolder is null for a non-folder, GetViewLink unless m_nKind is 1.
    FolderContents* GetFolder(bool bCreate);
    ExtentRecord* GetExtents(bool bCreate);
    TempCopyRecord* GetTempCopy(bool bCreate);
    ViewLink* GetViewLink(bool bCreate);

    // The file to read: the temporary copy, else the temporary file, else the source.
    QString GetEffectivePath();
    // The upper-case short name (filled from the long name when empty); with bAlt the alt name
    // when there is one.
    QString GetShortName(bool bAlt);
    // Renames the node and gives it a short name unique among its parent's children (none when
    // the long name already is one).
    void SetName(const QString& strName);
    // The in-disc path from the root, parts joined with '\\' (a root named "\\" adds none).
    QString GetPath(int nNameMode);
    int GetDepth() const;

    INT SetId(INT nId);
    // Pre-order numbering from nNext; returns the next free number.
    INT AssignIds(INT nNext);
    CFileNode* FindById(INT nId);
    // Nodes whose content key equals strKey exactly; a matching node's subtree is not searched.
    // An empty key matches nothing.
    std::vector<CFileNode*> FindAllByOriginKey(const QString& strKey);
    bool MatchesName(const QString& strName, int nNameMode);

    // Blocks of 2048 bytes the node takes on a disc of file system type nType (DiscEstimate.h):
    // its data, its file entries, and for a folder its directory data and, when bRecursive,
    // everything below it. 0 when bSkipOnDisc is set and the node is already on the disc, as its
    // content costs nothing then (nor does its subtree).
    DWORD GetTotalBlocks(bool bSkipOnDisc, INT nType, bool bRecursive);

    // Copies everything but the parent, the list count, the temporary file and the temporary
    // copy. The copy shares the source's children (each gains a membership and gets this node
    // as its parent); the linked list is rebuilt from the ids of the source's linked nodes.
    void CopyFrom(const CFileNode& source);

    // Members, in the order the disc library expects.
    INT m_nKind;
    INT m_nId = 0;
    DWORD m_dwFlags = kFlagFixedDrive;
    std::atomic<INT> m_nListCount = 0; // lists holding the node; a node may be in two at once
    QString m_strName;
    QString m_strShortName;
    QString m_strAltName;
    QString m_strSourcePath;
    QString m_strTempPath;
    FILETIME m_ftCreation;
    FILETIME m_ftLastAccess;
    FILETIME m_ftLastWrite;
    ULONGLONG m_nSize = 0;
    INT m_nLocation = 0;
    DWORD m_nBlocks = 0;
    INT m_nBlockSize = kBlockBytes;
    DWORD m_dwAttributes = 0;
    INT m_nExtra = 0;
    BYTE m_byGroup = 2;
    CFileNode* m_pParent = nullptr;
    std::unique_ptr<ExtentRecord> m_pExtents;
    std::unique_ptr<FolderContents> m_pFolder;
    std::unique_ptr<TempCopyRecord> m_pTempCopy;
    std::unique_ptr<ViewLink> m_pViewLink;
    QString m_strOriginKey;

private:
    void StoreAt(CArchive& ar, int nDepth);
    void LoadAt(CArchive& ar, int nDepth);
    QString NamePart(int nNameMode);
};
