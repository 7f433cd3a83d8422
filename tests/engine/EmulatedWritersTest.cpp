// The emulated writers' list: numbers, image paths and the files they name, and the images the
// engine itself leaves behind.

#include "EngineTestSupport.h"

#include "brenix/EmulatedWriters.h"

#include <sys/stat.h>

using namespace enginetest;

namespace
{

// Checks how a text list of emulated writers becomes a vector of specs plus refusal messages, and
// how the engine treats the images behind such writers. Table rows run through one parameterized
// test, which parses a list against a folder of prepared files, checks the first writer and the
// first refusal, then formats the result and parses it again. The remaining tests need situations
// a row cannot express: a base folder with a comma in its name, timed burns and reads on a running
// engine, and an image that has been burned and then erased.
struct ListCase
{
    // Becomes the suffix of the test's name, so it must be unique within the table and hold only
    // what GoogleTest accepts there: letters, digits and underscores.
    const char* pszName;
    const char* pszSpec; // image paths relative to the fixture's folder
    // Writers accepted, not entries given: "Twice" lists three entries and expects 1.
    int nWriters;
    MMC_MEDIUM_TYPE nProfile; // of the first writer
    DWORD nBlocks;            // of the first writer
    const char* pszRefusal;   // part of the first refusal, or null when none
    DWORD nSpeedKiB = 0;      // of the first writer
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in ListCase's namespace;
// without it a failing row would be printed as raw bytes.
void PrintTo(const ListCase& row, std::ostream* pStream)
{
    *pStream << row.pszName;
}

// A folder with the kinds of things a list may name.
class EmulatedWriterListTest : public ::testing::TestWithParam<ListCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("images")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("album")));
        // 1000 bytes is less than one 2048-byte block, so this file is turned down for its size
        // alone.
        WriteFile(Path("photo.jpg"), Noise(1000, 1));
        // 10240 / 2048 = 5 blocks, so the size check passes although the content is no disc image.
        WriteFile(Path("backup.tar"), Noise(10240, 2)); // a whole number of blocks
        WriteFile(Path("images/empty.iso"), QByteArray());
        // A first session that never completed: data after an untouched system area.
        WriteFile(Path("images/unfinished.iso"), QByteArray(65536, '\0') + Noise(4096, 3));
        // Nothing ever opens the other end, so an ordinary blocking open for reading would hang
        // the test instead of failing it.
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
    }
    QString Path(const char* pszRel) const { return m_dir.filePath(QLatin1String(pszRel)); }

    // Each row gets a fresh fixture and so a folder of its own, removed with its contents when the
    // fixture goes.
    QTemporaryDir m_dir;
};

TEST_P(EmulatedWriterListTest, ReadsNumbersAndRefusesWhatIsNoImage)
{
    const ListCase& row = GetParam();
    QStringList refused;
    // Relative image paths are resolved against the second argument, here the fixture's folder.
    const std::vector<EmulatedWriterSpec> writers =
        ParseEmulatedWriters(QString::fromUtf8(row.pszSpec), m_dir.path(), &refused);
    ASSERT_EQ(static_cast<int>(writers.size()), row.nWriters) << refused.join('\n').toStdString();
    // A refusal does not rule out accepted writers: "Twice" has both, so the checks below still
    // run for it. Only the first message is compared, even when several entries are turned down.
    if (row.pszRefusal)
    {
        ASSERT_FALSE(refused.isEmpty());
        EXPECT_TRUE(refused[0].contains(QString::fromUtf8(row.pszRefusal)))
            << refused[0].toStdString();
    }
    else
    {
        EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
    }
    // Rows that expect no writer carry 0 as profile and block count; there is no first element to
    // compare them with.
    if (writers.empty())
        return;
    EXPECT_EQ(writers[0].nProfile, row.nProfile);
    // The list gives bytes and the spec holds 2048-byte blocks, rounded down: 1050000 / 2048 =
    // 512.7 gives 512. Without a capacity the default is 2295104 blocks.
    EXPECT_EQ(writers[0].nCapacityBlocks, row.nBlocks);
    EXPECT_EQ(writers[0].nSpeedKiB, row.nSpeedKiB);
    // The slash keeps a sibling folder whose name merely begins the same from matching.
    EXPECT_TRUE(writers[0].strPath.startsWith(m_dir.path() + QLatin1Char('/')));

    // The absolute form means the same from any folder.
    const std::vector<EmulatedWriterSpec> again =
        ParseEmulatedWriters(FormatEmulatedWriters(writers), QStringLiteral("/"));
    // Must stop the test on a mismatch, since the loop indexes both vectors by the first one's
    // size. A path left relative by the formatting would resolve against "/" here and miss the
    // fixture's files.
    ASSERT_EQ(again.size(), writers.size());
    for (size_t i = 0; i < writers.size(); ++i)
    {
        EXPECT_EQ(again[i].strName, writers[i].strName);
        EXPECT_EQ(again[i].strPath, writers[i].strPath);
        EXPECT_EQ(again[i].nProfile, writers[i].nProfile);
        EXPECT_EQ(again[i].nCapacityBlocks, writers[i].nCapacityBlocks);
        EXPECT_EQ(again[i].nSpeedKiB, writers[i].nSpeedKiB);
    }
}

// The number rows pin down the base: a leading zero stays decimal, so profile 020 is 20 (0x14,
// DVD-RW) and not octal 16, and 0700000000 / 2048 gives 341796 blocks. Only a 0x or 0X prefix
// means hexadecimal: 0X1000000 is 16777216 bytes, or 8192 blocks.
INSTANTIATE_TEST_SUITE_P(
    Lists, EmulatedWriterListTest,
    ::testing::Values(
        ListCase{"Defaults", "dvd=images/a.iso", 1, MMC_MEDIUM_DVD_PLUS_RW, 2295104, nullptr},
        ListCase{"DecimalNumbers", "bd=images/a.iso,profile=65,capacity=25025314816", 1,
                 MMC_MEDIUM_BD_R_SRM, 12219392, nullptr},
        ListCase{"HexNumbers", "cd=images/a.iso,profile=0x09,capacity=0X1000000", 1,
                 MMC_MEDIUM_CD_R, 8192, nullptr},
        ListCase{"LeadingZeroIsDecimal", "dvd=images/a.iso,profile=020,capacity=0700000000", 1,
                 MMC_MEDIUM_DVD_RW, 341796, nullptr},
        ListCase{"CapacityInWholeBlocks", "x=images/a.iso,capacity=1050000", 1,
                 MMC_MEDIUM_DVD_PLUS_RW, 512, nullptr},
        ListCase{"SpacesAndEmptyEntries", " a=images/a.iso ; b=images/b.iso,profile=0x11 ;", 2,
                 MMC_MEDIUM_DVD_PLUS_RW, 2295104, nullptr},
        ListCase{"EmptyFileIsBlankDisc", "e=images/empty.iso", 1, MMC_MEDIUM_DVD_PLUS_RW, 2295104,
                 nullptr},
        ListCase{"UnfinishedFirstSession", "u=images/unfinished.iso", 1, MMC_MEDIUM_DVD_PLUS_RW,
                 2295104, nullptr},
        ListCase{"FractionIsNoNumber", "x=images/a.iso,capacity=4.7G", 0, 0, 0,
                 "the capacity \"4.7G\" is not a number"},
        ListCase{"SignIsNoNumber", "x=images/a.iso,capacity=+5000000", 0, 0, 0, "not a number"},
        ListCase{"BareHexPrefix", "x=images/a.iso,profile=0x", 0, 0, 0, "not a number"},
        ListCase{"PressedDisc", "rom=images/a.iso,profile=0x08", 0, 0, 0, "not a medium"},
        ListCase{"TooSmall", "tiny=images/a.iso,capacity=4096", 0, 0, 0,
                 "the capacity must lie between"},
        ListCase{"Speed", "x=images/a.iso,speed=0x800", 1, MMC_MEDIUM_DVD_PLUS_RW, 2295104, nullptr,
                 2048},
        ListCase{"ZeroSpeed", "x=images/a.iso,speed=0", 0, 0, 0, "the speed \"0\" is not a number"},
        ListCase{"SpeedWithUnit", "x=images/a.iso,speed=4x", 0, 0, 0, "not a number of KiB"},
        ListCase{"UnknownKey", "x=images/a.iso,rpm=4", 0, 0, 0, "unknown setting \"rpm=4\""},
        ListCase{"BadName", "bad:name=images/a.iso", 0, 0, 0, "the name may hold only"},
        ListCase{"NoName", "=images/a.iso", 0, 0, 0, "expected NAME=PATH"},
        ListCase{"NoPath", "nopath=", 0, 0, 0, "the image path is empty"},
        ListCase{"JustText", "justtext", 0, 0, 0, "expected NAME=PATH"},
        ListCase{"MissingFolder", "x=nowhere/a.iso", 0, 0, 0, "nowhere does not exist"},
        ListCase{"FolderPath", "x=album", 0, 0, 0, "the path is a folder"},
        ListCase{"Photo", "x=photo.jpg", 0, 0, 0, "not a whole number of 2048-byte blocks"},
        // Whole blocks of another program's data: a disc the engine reports as unreadable.
        ListCase{"ForeignData", "x=backup.tar", 1, MMC_MEDIUM_DVD_PLUS_RW, 2295104, nullptr},
        ListCase{"Pipe", "x=pipe", 0, 0, 0, "device, pipe or socket"},
        // The same name or image twice: the first stays.
        ListCase{"Twice", "a=images/a.iso;A=images/b.iso;c=images/./a.iso", 1,
                 MMC_MEDIUM_DVD_PLUS_RW, 2295104, "another writer has this name or image"},
        ListCase{"Empty", "", 0, 0, 0, nullptr}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.pszName; });

// The entry itself is harmless; the comma comes from the base folder. Once made absolute, the path
// would be split at that comma when the formatted list is parsed again.
TEST(EmulatedWriterList, PathsTheListCannotCarryAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strBase = dir.filePath(QStringLiteral("a,b"));
    // The folder has to exist, or the entry could be refused for a missing folder instead of for
    // the comma.
    ASSERT_TRUE(QDir().mkpath(strBase));
    QStringList refused;
    EXPECT_TRUE(ParseEmulatedWriters(QStringLiteral("x=x.iso"), strBase, &refused).empty());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("holds ',' or ';'")));
}

// A writer with a speed takes its time: the session's file data goes to the image no faster,
// and is read back no faster, than the speed allows; the bytes and their recorded MD5 are the
// file's own.
class EngineSpeedTest : public EngineFixture
{
};

// Only lower bounds are checked, so a slow or busy machine cannot make the test fail.
TEST_F(EngineSpeedTest, WritesAndReadsAtTheWritersSpeed)
{
    constexpr DWORD kSpeedKiB = 2048;
    constexpr qsizetype kBytes = 768 * 1024; // 375 ms at that speed
    Writer writer{QStringLiteral("slow")};
    writer.nSpeedKiB = kSpeedKiB;
    StartEngine({writer});
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("slow"));
    const QByteArray data = Noise(kBytes, 7);
    WriteFile(SourcePath(QStringLiteral("a.jpg")), data);
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("a.jpg")));
    // 786432 * 1000 / (2048 * 1024) = 375 exactly, so the integer division loses nothing.
    const auto minimum = std::chrono::milliseconds(kBytes * 1000 / (kSpeedKiB * 1024));

    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("SLOW")), BX_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, minimum);

    DiscRead read = Explore(dev);
    ASSERT_EQ(read.nResult, BX_OK);
    // Checked before the lookup below, because operator[] on a missing key would insert a null
    // node.
    ASSERT_EQ(read.files.count(QStringLiteral("a.jpg")), 1u);
    // The node belongs to the tree in read.pRoot, so read must outlive its use by the parser.
    CFileNode* pDisc = read.files[QStringLiteral("a.jpg")];
    // The key comes from the disc as Explore read it, not from the node that AddLocal hashed for
    // the burn.
    EXPECT_EQ(pDisc->m_strOriginKey, Md5Hex(data));
    CParseDisc parser(nullptr);
    ASSERT_EQ(parser.Init(dev, -1), BX_OK);
    LockUnit(dev, true);
    // Restarted after Explore and the parser's Init, so that their own disc reads do not count
    // towards the minimum.
    start = std::chrono::steady_clock::now();
    // ReadBack asks for at most 64 KiB at a time, so the 768 KiB take at least 12 reads; it stops
    // early on an error, which shows here as differing data.
    EXPECT_EQ(ReadBack(parser, pDisc), data);
    EXPECT_GE(std::chrono::steady_clock::now() - start, minimum);
    LockUnit(dev, false);
}

// Images the engine wrote and blanked are taken again at the next start.
class EngineImageTest : public EngineFixture
{
};

TEST_F(EngineImageTest, WrittenAndErasedImagesStayUsable)
{
    StartEngine({Writer{QStringLiteral("dvd")}});
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    WriteFile(SourcePath(QStringLiteral("a.jpg")), Noise(100000, 4));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("a.jpg")));
    ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("ONE")), BX_OK);

    const QString strSpec = QStringLiteral("dvd=") + ImagePath(QStringLiteral("dvd"));
    QStringList refused;
    EXPECT_EQ(ParseEmulatedWriters(strSpec, QStringLiteral("/"), &refused).size(), 1u)
        << refused.join('\n').toStdString();

    Signal finished;
    ERASE_INFO info;
    info.pfnFinished = [](void* pContext, int) { static_cast<Signal*>(pContext)->Set(); };
    info.pContext = &finished;
    ASSERT_EQ(EraseDisc(dev, ZEL_ERASE_FAST, info), BX_OK);
    ASSERT_TRUE(finished.WaitFor(1));
    DISC_FULL_INFO disc;
    ASSERT_EQ(GetDiscInfo(dev, disc), BX_OK);
    EXPECT_EQ(disc.byDiscStatus & 3, BX_DISC_STATUS_BLANK); // yet the file keeps its size
    EXPECT_GT(QFileInfo(ImagePath(QStringLiteral("dvd"))).size(), 0);
    EXPECT_EQ(ParseEmulatedWriters(strSpec, QStringLiteral("/"), &refused).size(), 1u)
        << refused.join('\n').toStdString();
}

} // namespace
