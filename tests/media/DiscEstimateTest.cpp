#include "media/CFileNode.h"
#include "media/DiscEstimate.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>

namespace
{

os::FindData FindData(const QString& strName, ULONGLONG nSize, DWORD dwAttributes)
{
    os::FindData fd;
    fd.cFileName = strName;
    fd.dwFileAttributes = dwAttributes;
    fd.nFileSizeHigh = static_cast<DWORD>(nSize >> 32);
    fd.nFileSizeLow = static_cast<DWORD>(nSize & 0xFFFFFFFFu);
    return fd;
}

std::unique_ptr<CFileNode> File(const QString& strName, ULONGLONG nSize = 0, bool bOnDisc = false)
{
    return std::make_unique<CFileNode>(1, FindData(strName, nSize, FILE_ATTRIBUTE_ARCHIVE), 0,
                                       QString(), nullptr, 2, bOnDisc);
}

std::unique_ptr<CFileNode> Dir(const QString& strName = QStringLiteral("Album"),
                               bool bOnDisc = false)
{
    return std::make_unique<CFileNode>(0, FindData(strName, 0, FILE_ATTRIBUTE_DIRECTORY), 0,
                                       QString(), nullptr, 2, bOnDisc);
}

CFileNode* Add(CFileNode& parent, std::unique_ptr<CFileNode> pChild)
{
    pChild->m_pParent = &parent;
    parent.GetFolder(true)->m_children.AddTail(pChild.get());
    return pChild.release();
}

// A folder of nFiles empty files whose names are nChars long.
std::unique_ptr<CFileNode> FolderOfFiles(int nFiles, int nChars)
{
    auto pFolder = Dir();
    for (int i = 0; i < nFiles; ++i)
    {
        QString strName = QStringLiteral("%1.jpg").arg(i, 8, 10, QChar(u'0'));
        strName += QString(nChars - strName.size(), u'x');
        Add(*pFolder, File(strName));
    }
    return pFolder;
}

// nFiles files with 200-character long names, short names "A0000001.JPG" and 100-character alt
// names: which name the ISO directory counts shows in its size.
std::unique_ptr<CFileNode> FolderOfNamedFiles(int nFiles)
{
    auto pFolder = Dir();
    for (int i = 0; i < nFiles; ++i)
    {
        CFileNode* pFile = Add(*pFolder, File(QString(200, u'a')));
        pFile->m_strShortName = QStringLiteral("A%1.JPG").arg(i, 7, 10, QChar(u'0'));
        pFile->m_strAltName = QString(100, u'B');
    }
    return pFolder;
}

struct EstimateCase
{
    const char* name;
    std::function<std::unique_ptr<CFileNode>()> make;
    INT nType;
    bool bSkipOnDisc;
    bool bRecursive;
    DWORD nExpected;
};

void PrintTo(const EstimateCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class GetTotalBlocksTest : public ::testing::TestWithParam<EstimateCase>
{
};

TEST_P(GetTotalBlocksTest, CountsTheBlocksOnDisc)
{
    const EstimateCase& c = GetParam();
    const auto pNode = c.make();
    EXPECT_EQ(pNode->GetTotalBlocks(c.bSkipOnDisc, c.nType, c.bRecursive), c.nExpected);
}

std::unique_ptr<CFileNode> EmptyFolder()
{
    return Dir();
}

std::unique_ptr<CFileNode> FolderWithoutContents()
{
    auto pFolder = std::make_unique<CFileNode>(0);
    pFolder->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    return pFolder;
}

std::unique_ptr<CFileNode> MixedOnDiscTree()
{
    // 10 blocks new, 100 blocks on disc, and an on-disc folder whose whole subtree is skipped.
    auto pRoot = Dir();
    Add(*pRoot, File(QStringLiteral("new.jpg"), 10 * 2048));
    Add(*pRoot, File(QStringLiteral("old.jpg"), 100 * 2048, true));
    CFileNode* pOld = Add(*pRoot, Dir(QStringLiteral("Old"), true));
    Add(*pOld, File(QStringLiteral("inside.jpg"), 1000 * 2048, true));
    return pRoot;
}

std::unique_ptr<CFileNode> FolderWithLinkedNode()
{
    auto pRoot = Dir();
    CFileNode* pChild = Add(*pRoot, File(QStringLiteral("a.jpg"), 5 * 2048));
    // A node the folder refers to besides its children is counted once more.
    FolderContents* pFolder = pRoot->GetFolder(false);
    pFolder->m_pLinked = std::make_unique<NodeList<CFileNode>>();
    pFolder->m_pLinked->AddTail(pChild);
    return pRoot;
}

std::unique_ptr<CFileNode> HugeFiles()
{
    auto pRoot = Dir();
    Add(*pRoot, File(QStringLiteral("a.mts"), 0xF0000000ull * 2048));
    Add(*pRoot, File(QStringLiteral("b.mts"), 0xF0000000ull * 2048));
    return pRoot;
}

std::unique_ptr<CFileNode> FilesNamed(int nFiles, const QString& strName)
{
    auto pFolder = Dir();
    for (int i = 0; i < nFiles; ++i)
        Add(*pFolder, File(strName));
    return pFolder;
}

INSTANTIATE_TEST_SUITE_P(
    Estimates, GetTotalBlocksTest,
    ::testing::Values(
        // An empty folder: one directory sector for ISO and Joliet; for UDF its file entry,
        // with 40 + 176 bytes of identifiers inside it; two entries for types 9 and 10.
        EstimateCase{"EmptyFolderJoliet", EmptyFolder, 0, true, true, 1},
        EstimateCase{"EmptyFolderIsoShort", EmptyFolder, 1, true, true, 1},
        EstimateCase{"EmptyFolderIsoLong", EmptyFolder, 3, true, true, 1},
        EstimateCase{"EmptyFolderIsoAbove10", EmptyFolder, 11, true, true, 1},
        EstimateCase{"EmptyFolderUdf5", EmptyFolder, 5, true, true, 1},
        EstimateCase{"EmptyFolderUdf6", EmptyFolder, 6, true, true, 1},
        EstimateCase{"EmptyFolderUdf8", EmptyFolder, 8, true, true, 1},
        EstimateCase{"EmptyFolderUdf9", EmptyFolder, 9, true, true, 2},
        EstimateCase{"EmptyFolderUdf10", EmptyFolder, 10, true, true, 2},
        EstimateCase{"FolderWithoutContentsIso", FolderWithoutContents, 4, true, true, 0},
        EstimateCase{"FolderWithoutContentsJoliet", FolderWithoutContents, 0, true, true, 0},
        // Files: their data, plus their file entries under UDF.
        EstimateCase{"FileJoliet", [] { return File("a.jpg", 2049); }, 0, true, true, 2},
        EstimateCase{"FileUdf", [] { return File("a.jpg", 2049); }, 5, true, true, 3},
        EstimateCase{"FileUdf10", [] { return File("a.jpg", 2049); }, 10, true, true, 4},
        EstimateCase{"FileOnDiscSkipped", [] { return File("a.jpg", 4096, true); }, 0, true, true,
                     0},
        EstimateCase{"FileOnDiscCounted", [] { return File("a.jpg", 4096, true); }, 0, false, true,
                     2},
        // 60 Joliet records of 97 bytes padded to 98: 20 per sector after the two records of
        // 34 bytes, the 21st starting the next sector: 3 sectors.
        EstimateCase{"SixtyLongNamesJoliet", [] { return FolderOfFiles(60, 30); }, 0, true, true,
                     3},
        // Ten records of 198 bytes end exactly on the sector boundary: no jump, one sector.
        EstimateCase{"RecordsEndOnTheBoundary", [] { return FolderOfFiles(10, 80); }, 0, true, true,
                     1},
        EstimateCase{"OneMoreRecordStartsASector", [] { return FolderOfFiles(11, 80); }, 0, true,
                     true, 2},
        // ISO names by type: short (48-byte records), alt (136) or long names without the
        // version suffix (234).
        EstimateCase{"IsoShortNames", [] { return FolderOfNamedFiles(20); }, 1, true, true, 1},
        EstimateCase{"IsoAltNames", [] { return FolderOfNamedFiles(20); }, 2, true, true, 2},
        EstimateCase{"IsoLongNames", [] { return FolderOfNamedFiles(20); }, 3, true, true, 3},
        // UDF identifiers of 48 bytes: 38 fit beside the 176-byte file entry, 39 take a block.
        EstimateCase{"Udf38IdentifiersFit", [] { return FilesNamed(38, "IMG_1.JPG"); }, 5, true,
                     false, 1},
        EstimateCase{"Udf39IdentifiersTakeABlock", [] { return FilesNamed(39, "IMG_1.JPG"); }, 5,
                     true, false, 2},
        EstimateCase{"Udf39WithTheirEntries", [] { return FilesNamed(39, "IMG_1.JPG"); }, 5, true,
                     true, 41},
        // 16-bit names (60-byte identifiers): 31 overflow the 176-byte entry under type 6, 30
        // the 216-byte extended entry under type 7.
        EstimateCase{"Udf6Wide30Fit", [] { return FilesNamed(30, "IMG_1.JPG"); }, 6, true, false,
                     1},
        EstimateCase{"Udf6Wide31", [] { return FilesNamed(31, "IMG_1.JPG"); }, 6, true, false, 2},
        EstimateCase{"Udf7Extended29Fit", [] { return FilesNamed(29, "IMG_1.JPG"); }, 7, true,
                     false, 1},
        EstimateCase{"Udf7Extended30", [] { return FilesNamed(30, "IMG_1.JPG"); }, 7, true, false,
                     2},
        // A name with a character above 0xFF is 16-bit even under type 5: 38 + 1 + 12 -> 52
        // bytes, so 36 overflow the entry (as 8-bit names, 48 bytes each, they would fit).
        EstimateCase{"Udf5WideCharacters35Fit",
                     [] { return FilesNamed(35, QString::fromUtf8("写真.jpg")); }, 5, true, false,
                     1},
        EstimateCase{"Udf5WideCharacters36",
                     [] { return FilesNamed(36, QString::fromUtf8("写真.jpg")); }, 5, true, false,
                     2},
        // On-disc content costs nothing, and neither does an on-disc folder's subtree.
        EstimateCase{"OnDiscSkipped", MixedOnDiscTree, 0, true, true, 1 + 10},
        EstimateCase{"OnDiscCounted", MixedOnDiscTree, 0, false, true, 1 + 10 + 100 + 1 + 1000},
        EstimateCase{"NotRecursive", MixedOnDiscTree, 0, false, false, 1},
        EstimateCase{"LinkedNodeCounted", FolderWithLinkedNode, 0, true, true, 1 + 5 + 5},
        // Totals clamp instead of wrapping round to a small count.
        EstimateCase{"HugeTreeClamps", HugeFiles, 0, true, true,
                     std::numeric_limits<DWORD>::max()}),
    [](const ::testing::TestParamInfo<EstimateCase>& info) { return info.param.name; });

TEST(DirectorySizeTest, SixtyJolietRecordsTakeThreeSectors)
{
    const auto pFolder = FolderOfFiles(60, 30);
    EXPECT_EQ(disc::GetDirectorySize(*pFolder->GetFolder(false), true, 0), 6144u);
}

TEST(DirectorySizeTest, XaModeTwoPadsEveryRecord)
{
    // 34 -> 48 for the folder's records; a 97-byte record -> 98 + 14 = 112, plus 2 extra bytes.
    // 2 x 50 + 17 x 114 = 2038; the 18th starts the next sector.
    const auto pFolder = FolderOfFiles(18, 30);
    EXPECT_EQ(disc::GetDirectorySize(*pFolder->GetFolder(false), true, 0, 1, 0), 2048u);
    EXPECT_EQ(disc::GetDirectorySize(*pFolder->GetFolder(false), true, 0, 2, 2), 4096u);
    const auto pSeventeen = FolderOfFiles(17, 30);
    EXPECT_EQ(disc::GetDirectorySize(*pSeventeen->GetFolder(false), true, 0, 2, 2), 2048u);
}

TEST(DirectorySizeTest, FoldersHaveNoVersionSuffix)
{
    // Joliet: a folder's record is 33 + 2 x 5 = 43 against 47 for a file of the same name.
    auto pFolder = Dir();
    for (int i = 0; i < 44; ++i)
        Add(*pFolder, Dir(QStringLiteral("D%1").arg(i, 4, 10, QChar(u'0'))));
    // 68 + 44 x 44 = 2004 fits one sector; files (48 bytes each) would need two.
    EXPECT_EQ(disc::GetDirectorySize(*pFolder->GetFolder(false), true, 0), 2048u);
    const auto pFiles = FilesNamed(44, "D0000");
    EXPECT_EQ(disc::GetDirectorySize(*pFiles->GetFolder(false), true, 0), 4096u);
}

TEST(UdfIdentifierSizeTest, EightBitOnlyWhenAllowedAndPossible)
{
    const auto pFolder = FilesNamed(2, "IMG_1.JPG");
    EXPECT_EQ(disc::GetUdfIdentifierSize(*pFolder->GetFolder(false), true), 40u + 2 * 48);
    EXPECT_EQ(disc::GetUdfIdentifierSize(*pFolder->GetFolder(false), false), 40u + 2 * 60);
    // Latin-1 letters still fit in 8 bits.
    const auto pLatin = FilesNamed(1, QString::fromUtf8("Café.jpg"));
    EXPECT_EQ(disc::GetUdfIdentifierSize(*pLatin->GetFolder(false), true), 40u + 48);
}

} // namespace
