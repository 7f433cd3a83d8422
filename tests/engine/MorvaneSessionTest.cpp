// Burning and appending sessions on emulated writers, read back with the engine's reader and
// cross-checked with xorriso.

#include "EngineTestSupport.h"

#include "os/FileTime.h"

using namespace enginetest;

namespace
{

class SessionTest : public EngineFixture
{
protected:
    void SetUp() override { StartEngine({Writer{QStringLiteral("dvd")}}); }

    // Every local file of the map is on the disc under its path, with its bytes and its MD5 as
    // the origin key, marked on disc; xorriso agrees on names and recorded MD5s.
    void ExpectDiscHolds(const std::map<QString, QString>& expected, const QString& strLabel)
    {
        const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
        DiscRead read = Explore(dev);
        ASSERT_EQ(read.nResult, BX_OK);
        EXPECT_EQ(read.strLabel, strLabel);
        EXPECT_EQ(read.nFileSystem, ZEL_FS_ISO_JOLIET_RR);
        EXPECT_GE(read.nValue1, 32);
        EXPECT_EQ(read.files.size(), expected.size());

        CParseDisc parser(nullptr);
        ASSERT_EQ(parser.Init(dev, -1), BX_OK);
        LockUnit(dev, true);
        for (const auto& [strPath, strLocal] : expected)
        {
            SCOPED_TRACE(strPath.toStdString());
            auto it = read.files.find(strPath);
            ASSERT_NE(it, read.files.end());
            CFileNode* pNode = it->second;
            const QByteArray local = ReadAll(strLocal);
            EXPECT_TRUE(pNode->IsOnDisc());
            EXPECT_EQ(pNode->m_nSize, static_cast<ULONGLONG>(local.size()));
            EXPECT_EQ(pNode->m_nBlocks, CFileNode::BlocksForSize(pNode->m_nSize));
            EXPECT_EQ(pNode->m_strOriginKey, Md5Hex(local));
            EXPECT_EQ(pNode->m_strSourcePath, QStringLiteral("dvd:/") + strPath);
            EXPECT_EQ(ReadBack(parser, pNode), local);
            QFileInfo info(strLocal);
            EXPECT_EQ(os::FileTimeToTimespec(pNode->m_ftLastWrite).tv_sec,
                      info.lastModified().toSecsSinceEpoch());
        }
        LockUnit(dev, false);

        std::map<QString, QString> xorrisoMd5s = XorrisoMd5s(ImagePath(QStringLiteral("dvd")));
        EXPECT_EQ(xorrisoMd5s.size(), expected.size());
        for (const auto& [strPath, strLocal] : expected)
            EXPECT_EQ(xorrisoMd5s[strPath], FileMd5(strLocal)) << strPath.toStdString();
        QByteArray report;
        EXPECT_TRUE(XorrisoCheckMd5(ImagePath(QStringLiteral("dvd")), &report))
            << report.toStdString();
    }
};

TEST_F(SessionTest, ThreeSessionsKeepEveryFileOfEverySession)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    std::map<QString, QString> expected;
    auto addSource = [&](const QString& strRel, qsizetype nBytes, quint32 nSeed)
    {
        WriteFile(SourcePath(strRel), Noise(nBytes, nSeed));
        expected[strRel] = SourcePath(strRel);
    };

    // Session 1: a folder with photos, an empty folder, a zero-byte file, a file of exactly
    // one block and one just above.
    addSource(QStringLiteral("2023/IMG_0001.JPG"), 300000, 1);
    addSource(QStringLiteral("2023/IMG_0002.JPG"), 2048, 2);
    addSource(QStringLiteral("2023/IMG_0003.JPG"), 2049, 3);
    addSource(QStringLiteral("2023/empty.jpg"), 0, 4);
    QDir().mkpath(SourcePath(QStringLiteral("2023/nothing yet")));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("2023")));
    BurnLog log;
    ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("Holiday 2023"), &log), BX_OK);
    EXPECT_NE(std::find(log.statuses.begin(), log.statuses.end(), BX_STATUS_WRITING),
              log.statuses.end());
    ASSERT_FALSE(log.statuses.empty());
    EXPECT_EQ(log.statuses.back(), BX_STATUS_FINISHED);
    EXPECT_TRUE(log.errors.empty());
    ExpectDiscHolds(expected, QStringLiteral("Holiday 2023"));
    {
        DiscRead read = Explore(dev);
        std::map<QString, CFileNode*> all;
        CollectFiles(read.pRoot.get(), QString(), all, true);
        ASSERT_TRUE(all.count(QStringLiteral("2023/nothing yet/")));
        EXPECT_TRUE(all[QStringLiteral("2023/nothing yet/")]->IsDirectory());
    }

    // Session 2, as after the disc was read in again: the disc's tree plus new entries, one of
    // them inside a folder that is already on the disc.
    {
        DiscRead read = Explore(dev);
        ASSERT_EQ(read.nResult, BX_OK);
        std::map<QString, CFileNode*> folders;
        CollectFiles(read.pRoot.get(), QString(), folders, true);
        addSource(QStringLiteral("2023/IMG_0100.JPG"), 150000, 5);
        addSource(QStringLiteral("2024/March/IMG_0200.JPG"), 500000, 6);
        AddLocal(folders[QStringLiteral("2023/")], SourcePath(QStringLiteral("2023/IMG_0100.JPG")));
        folders[QStringLiteral("2023/")]->SetOnDisc(false, false);
        AddLocal(read.pRoot.get(), SourcePath(QStringLiteral("2024")));
        ASSERT_EQ(Burn(dev, read.pRoot.get(), QStringLiteral("Holiday 2024")), BX_OK);
    }
    ExpectDiscHolds(expected, QStringLiteral("Holiday 2024"));

    // Session 3, as the program does after a burn: the burned entries turn into on-disc entries
    // of the same compilation, which gets one more file.
    pRoot->SetOnDisc(true, true);
    addSource(QStringLiteral("Scans/letter.png"), 80000, 7);
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("Scans")));
    ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("Scans")), BX_OK);
    ExpectDiscHolds(expected, QStringLiteral("Scans"));

    DISC_FULL_INFO info;
    ASSERT_EQ(GetDiscInfo(dev, info), BX_OK);
    EXPECT_EQ(+info.dwSessionCount, 3u);
    EXPECT_EQ(info.sessions.size(), 3u);
    EXPECT_EQ(+info.byDiscStatus, BX_DISC_STATUS_APPENDABLE);
    EXPECT_EQ(+info.dwDiscClass, DISC_CLASS_DVD);
    EXPECT_EQ(+info.dwFreeBlocks, +info.dwCapacity - +info.dwNextWritable);
    EXPECT_GT(+info.dwRecordedBlocks, 0u);
    int nSessions = 0;
    int nNumber = 0;
    int nAddress = 0;
    ASSERT_EQ(GetNextWritableAddress(dev, &nSessions, &nNumber, &nAddress, true), BX_OK);
    EXPECT_EQ(nSessions, 3);
    EXPECT_EQ(nNumber, 4);
    EXPECT_EQ(static_cast<DWORD>(nAddress), +info.dwNextWritable);
    // The newest session starts where the third began.
    EXPECT_EQ(info.sessions.back().dwStart, +info.dwLastSessionStart);
}

TEST_F(SessionTest, ReplacingAnOnDiscFileShowsTheNewVersion)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    WriteFile(SourcePath(QStringLiteral("a/photo.jpg")), Noise(40000, 11));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("a")));
    ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("one")), BX_OK);

    // The user chose "Replace": the on-disc entry copies the new local file and is no longer on
    // the disc.
    WriteFile(SourcePath(QStringLiteral("b/photo.jpg")), Noise(70000, 12));
    DiscRead read = Explore(dev);
    ASSERT_EQ(read.nResult, BX_OK);
    CFileNode* pOld = read.files[QStringLiteral("a/photo.jpg")];
    ASSERT_NE(pOld, nullptr);
    auto pHolder = MakeRoot();
    CFileNode* pNew = AddLocal(pHolder.get(), SourcePath(QStringLiteral("b/photo.jpg")));
    pOld->CopyFrom(*pNew);
    pOld->GetParent()->SetOnDisc(false, false);
    ASSERT_EQ(Burn(dev, read.pRoot.get(), QStringLiteral("two")), BX_OK);

    ExpectDiscHolds({{QStringLiteral("a/photo.jpg"), SourcePath(QStringLiteral("b/photo.jpg"))}},
                    QStringLiteral("two"));
}

// New files go into a folder of the disc among its old ones (before, between, after them, one in
// place of an old one); a name two new entries of a folder share is refused.
TEST_F(SessionTest, NewFilesGoAmongTheOldOnesOfAFolder)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    std::map<QString, QString> expected;
    quint32 nSeed = 50;
    auto addSource = [&](const QString& strRel, const QString& strSource)
    {
        WriteFile(SourcePath(strSource), Noise(5000 + nSeed, nSeed));
        ++nSeed;
        expected[strRel] = SourcePath(strSource);
    };
    for (const char* pszName : {"b.jpg", "d.jpg", "f.jpg"})
        addSource(QStringLiteral("f/") + QLatin1String(pszName),
                  QStringLiteral("f/") + QLatin1String(pszName));
    addSource(QStringLiteral("f/m/deep.jpg"), QStringLiteral("f/m/deep.jpg"));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("f")));
    ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("one")), BX_OK);

    DiscRead read = Explore(dev);
    ASSERT_EQ(read.nResult, BX_OK);
    std::map<QString, CFileNode*> folders;
    CollectFiles(read.pRoot.get(), QString(), folders, true);
    CFileNode* pFolder = folders[QStringLiteral("f/")];
    ASSERT_NE(pFolder, nullptr);
    for (const char* pszName : {"a.jpg", "c.jpg", "e.jpg", "g.jpg", "d.jpg"})
    {
        addSource(QStringLiteral("f/") + QLatin1String(pszName),
                  QStringLiteral("new/") + QLatin1String(pszName));
        if (QLatin1String(pszName) != QLatin1String("d.jpg"))
            AddLocal(pFolder, SourcePath(QStringLiteral("new/") + QLatin1String(pszName)));
    }
    CFileNode* pOld = read.files[QStringLiteral("f/d.jpg")];
    auto pHolder = MakeRoot();
    pOld->CopyFrom(*AddLocal(pHolder.get(), SourcePath(QStringLiteral("new/d.jpg"))));
    pFolder->SetOnDisc(false, false);

    // The same folder with a file and a folder of one name, or two files of one name.
    {
        auto pBad = MakeRoot();
        CFileNode* pA = AddLocal(pBad.get(), SourcePath(QStringLiteral("new/a.jpg")));
        AddLocal(pBad.get(), SourcePath(QStringLiteral("f/m")))->m_strName = pA->m_strName;
        EXPECT_EQ(Burn(dev, pBad.get(), QStringLiteral("bad")), BX_ERR_NAME);
        auto pTwice = MakeRoot();
        AddLocal(pTwice.get(), SourcePath(QStringLiteral("new/a.jpg")));
        AddLocal(pTwice.get(), SourcePath(QStringLiteral("f/b.jpg")))->m_strName =
            QStringLiteral("a.jpg");
        EXPECT_EQ(Burn(dev, pTwice.get(), QStringLiteral("bad")), BX_ERR_NAME);
    }
    ASSERT_EQ(Burn(dev, read.pRoot.get(), QStringLiteral("two")), BX_OK);
    ExpectDiscHolds(expected, QStringLiteral("two"));
}

TEST_F(SessionTest, BlankDiscReadsAsEmptyTree)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    DiscRead read = Explore(dev);
    EXPECT_EQ(read.nResult, BX_OK);
    EXPECT_TRUE(read.files.empty());
    EXPECT_EQ(read.nValue1, -1);
    EXPECT_TRUE(read.strLabel.isEmpty());
    EXPECT_EQ(read.nFileSystem, ZEL_FS_ISO_JOLIET_RR);
}

} // namespace
