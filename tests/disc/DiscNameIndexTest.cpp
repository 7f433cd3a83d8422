// Looking compilation paths up in a disc tree: without regard to case, the first hit of a walk in
// list order, names that hold a '\\', and the same answers as a plain walk on random trees.

#include "CDiscNameIndex.h"
#include "CDiscVerifier.h"
#include "media/CFileNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{

CFileNode* Add(CFileNode* pParent, const QString& strName, bool bFolder)
{
    auto pNode = std::make_unique<CFileNode>(0);
    pNode->m_strName = strName;
    if (bFolder)
    {
        pNode->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
        pNode->GetFolder(true);
    }
    pNode->SetParent(pParent);
    CFileNode* pRaw = pNode.get();
    pParent->GetFolder(true)->m_children.AddTail(pNode.release());
    return pRaw;
}

std::unique_ptr<CFileNode> MakeRoot(const QString& strName = QStringLiteral("\\"))
{
    auto pRoot = std::make_unique<CFileNode>(0);
    pRoot->m_strName = strName;
    pRoot->m_dwAttributes = 0x91;
    pRoot->GetFolder(true);
    return pRoot;
}

// Every file, depth first in list order, whose whole disc path equals the path ignoring case.
CFileNode* WalkFind(const QString& strPath, CFileNode* pNode)
{
    if (!pNode->IsDirectory())
    {
        QString strDisc = pNode->GetPath(0);
        const qsizetype nSep = strDisc.indexOf(QLatin1Char('\\'));
        if (nSep > 0)
            strDisc.remove(0, nSep);
        return strDisc.compare(strPath, Qt::CaseInsensitive) == 0 ? pNode : nullptr;
    }
    FolderContents* pContents = pNode->GetFolder(false);
    POSITION pos = pContents->m_children.GetHeadPosition();
    while (pos)
        if (CFileNode* pHit = WalkFind(strPath, pContents->m_children.GetNext(pos)))
            return pHit;
    return nullptr;
}

TEST(DiscNameIndexTest, FindsFilesIgnoringCaseFirstInListOrder)
{
    auto pRoot = MakeRoot();
    CFileNode* pUpper = Add(pRoot.get(), QStringLiteral("DCIM"), true);
    CFileNode* pLower = Add(pRoot.get(), QStringLiteral("dcim"), true);
    for (int i = 0; i < 3000; ++i)
        Add(pUpper, QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), false);
    CFileNode* pOnlyLower = Add(pLower, QStringLiteral("notes.txt"), false);
    CFileNode* pFirst = Add(pLower, QStringLiteral("Twin.jpg"), false);
    Add(pLower, QStringLiteral("twin.JPG"), false);
    Add(pLower, QStringLiteral("sub"), true);
    CFileNode* pDeep =
        Add(Add(pLower, QStringLiteral("Sub"), true), QStringLiteral("x.jpg"), false);

    CDiscNameIndex index(pRoot.get());
    CFileNode* pImg = index.Find(QStringLiteral("\\dcim\\img_2999.jpg"));
    ASSERT_NE(pImg, nullptr);
    EXPECT_EQ(pImg->GetName(), QStringLiteral("IMG_2999.JPG"));
    EXPECT_EQ(pImg->GetParent(), pUpper);
    // Not under the first "DCIM": found under the second spelling.
    EXPECT_EQ(index.Find(QStringLiteral("\\DCIM\\NOTES.TXT")), pOnlyLower);
    EXPECT_EQ(index.Find(QStringLiteral("\\dcim\\twin.jpg")), pFirst);
    EXPECT_EQ(index.Find(QStringLiteral("\\dcim\\SUB\\x.jpg")), pDeep);
    EXPECT_EQ(CDiscVerifier::FindOnDisc(QStringLiteral("\\Dcim\\Sub\\X.JPG"), pRoot.get()), pDeep);

    for (const char* pszMissing :
         {"", "\\dcim", "\\dcim\\sub", "\\img_0001.jpg", "\\dcim\\img_0001.jpg\\",
          "dcim\\img_0001.jpg", "\\dcim\\\\img_0001.jpg", "\\dcim\\img_3000.jpg"})
        EXPECT_EQ(index.Find(QString::fromLatin1(pszMissing)), nullptr) << pszMissing;
}

TEST(DiscNameIndexTest, NamesWithBackslashesAndLabelledRoots)
{
    // A Rock Ridge name may hold a '\\': "x\\y.jpg" in the root and y.jpg in folder x have the
    // same path, and the one first in the list is the answer.
    for (const bool bFileFirst : {true, false})
    {
        auto pRoot = MakeRoot(QStringLiteral("LABEL"));
        CFileNode* pFile = nullptr;
        if (bFileFirst)
            pFile = Add(pRoot.get(), QStringLiteral("x\\y.jpg"), false);
        CFileNode* pInFolder =
            Add(Add(pRoot.get(), QStringLiteral("X"), true), QStringLiteral("Y.jpg"), false);
        if (!bFileFirst)
            pFile = Add(pRoot.get(), QStringLiteral("x\\y.jpg"), false);
        CDiscNameIndex index(pRoot.get());
        EXPECT_EQ(index.Find(QStringLiteral("\\x\\y.jpg")), bFileFirst ? pFile : pInFolder);
        EXPECT_EQ(index.Find(QStringLiteral("\\X\\Y.JPG")),
                  WalkFind(QStringLiteral("\\X\\Y.JPG"), pRoot.get()));
    }
}

TEST(DiscNameIndexTest, SameAnswersAsAWalkOnRandomTrees)
{
    const QStringList names = {QStringLiteral("a"),      QStringLiteral("A"),
                               QStringLiteral("b"),      QStringLiteral("a\\b"),
                               QStringLiteral("\\"),     QString(),
                               QStringLiteral("\u00C9"), QStringLiteral("\u00E9")};
    std::mt19937 random(26);
    for (int nTree = 0; nTree < 200; ++nTree)
    {
        auto pRoot = MakeRoot(nTree % 3 == 0 ? QStringLiteral("vol") : QStringLiteral("\\"));
        std::vector<CFileNode*> folders = {pRoot.get()};
        std::vector<CFileNode*> files;
        for (int i = 0; i < 30; ++i)
        {
            CFileNode* pParent = folders[random() % folders.size()];
            const bool bFolder = random() % 3 == 0 && pParent->GetDepth() < 4;
            CFileNode* pNode = Add(pParent, names[random() % names.size()], bFolder);
            (bFolder ? folders : files).push_back(pNode);
        }
        CDiscNameIndex index(pRoot.get());
        for (CFileNode* pFile : files)
        {
            QString strPath = pFile->GetPath(0);
            const qsizetype nSep = strPath.indexOf(QLatin1Char('\\'));
            if (nSep > 0)
                strPath.remove(0, nSep);
            for (const QString& strAsked : {strPath, strPath.toUpper(), strPath + u'a'})
                ASSERT_EQ(index.Find(strAsked), WalkFind(strAsked, pRoot.get()))
                    << nTree << ' ' << strAsked.toStdString();
        }
    }
}

} // namespace
