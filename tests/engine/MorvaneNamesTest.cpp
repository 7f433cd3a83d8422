// Names and shapes of trees: what Joliet cannot hold, what collides in its 64 characters, deep
// and wide folders. Rock Ridge names are the ones read back, in full; Joliet still gets a unique
// name for every entry.

#include "EngineTestSupport.h"

#include <QSet>

using namespace enginetest;

namespace
{

class NamesTest : public EngineFixture
{
protected:
    void SetUp() override { StartEngine({Writer{QStringLiteral("dvd"), 0x1A, 256ULL << 20}}); }
};

TEST_F(NamesTest, EveryNameComesBackInFullAndJolietKeepsThemApart)
{
    const QString strLong = QString(70, QLatin1Char('L'));
    const QStringList names = {
        strLong + QStringLiteral(" one.jpg"),
        strLong + QStringLiteral(" two.jpg"), // same first 64 characters
        QStringLiteral("a*b?.jpg"),
        QStringLiteral("colon:semi;.jpg"),
        QStringLiteral("back\\slash \"quoted\" <angle>|pipe.jpg"),
        QStringLiteral("Ürlaub in Köln.jpg"),
        QStringLiteral("東京タワー.jpg"),
        QStringLiteral("Ελλάδα 2024.jpeg"),
        QString::fromUcs4(U"\U0001F4F7 camera roll.jpg"), // outside the BMP
        QStringLiteral(".hidden.jpg"),
        QStringLiteral("  spaced  .jpg"),
        QStringLiteral("Photo.JPG"),
        QStringLiteral("photo.jpg"), // differs only in case
        QStringLiteral("no extension"),
        QString(251, QLatin1Char('n')) + QStringLiteral(".jpg"), // 255 bytes
        QString(60, QChar(0x00E9)) + QStringLiteral(".jpg"),     // 124 bytes, 64 characters
    };
    std::map<QString, QString> expected;
    quint32 nSeed = 100;
    for (const QString& strName : names)
    {
        const QString strRel = QStringLiteral("names/") + strName;
        WriteFile(SourcePath(strRel), Noise(1000 + nSeed, nSeed));
        expected[strRel] = SourcePath(strRel);
        ++nSeed;
    }
    WriteFile(SourcePath(QStringLiteral("names/zero.jpg")), QByteArray());
    expected[QStringLiteral("names/zero.jpg")] = SourcePath(QStringLiteral("names/zero.jpg"));
    QDir().mkpath(SourcePath(QStringLiteral("names/empty folder/also empty")));
    // Deep: 24 levels with long folder names, past ISO 9660's 8 levels and 255-byte paths.
    QString strDeep = QStringLiteral("names");
    for (int i = 0; i < 24; ++i)
        strDeep += QStringLiteral("/level %1 with a rather long folder name").arg(i);
    const QString strDeepFile = strDeep + QStringLiteral("/bottom.jpg");
    WriteFile(SourcePath(strDeepFile), Noise(3000, 7));
    expected[strDeepFile] = SourcePath(strDeepFile);

    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("names")));
    ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("Names ☀")), BX_OK);

    DiscRead read = Explore(dev);
    ASSERT_EQ(read.nResult, BX_OK);
    EXPECT_EQ(read.strLabel, QStringLiteral("Names ☀"));
    std::map<QString, CFileNode*> all;
    CollectFiles(read.pRoot.get(), QString(), all, true);
    EXPECT_TRUE(all.count(QStringLiteral("names/empty folder/also empty/")));
    ASSERT_EQ(read.files.size(), expected.size());
    CParseDisc parser(nullptr);
    ASSERT_EQ(parser.Init(dev, -1), BX_OK);
    for (const auto& [strPath, strLocal] : expected)
    {
        SCOPED_TRACE(strPath.toStdString());
        auto it = read.files.find(strPath);
        ASSERT_NE(it, read.files.end());
        const QByteArray local = ReadAll(strLocal);
        EXPECT_EQ(it->second->m_strName, QFileInfo(strPath).fileName());
        EXPECT_EQ(it->second->m_strOriginKey, Md5Hex(local));
        EXPECT_EQ(ReadBack(parser, it->second), local);
    }
    // Disc entries are read-only; dot names are hidden, as local ones are.
    EXPECT_EQ(read.files[QStringLiteral("names/.hidden.jpg")]->m_dwAttributes,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(read.files[QStringLiteral("names/Photo.JPG")]->m_dwAttributes,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));

    const std::map<QString, QString> md5s = XorrisoMd5s(ImagePath(QStringLiteral("dvd")));
    EXPECT_EQ(md5s.size(), expected.size());
    for (const auto& [strPath, strLocal] : expected)
        EXPECT_EQ(md5s.count(strPath), 1u) << strPath.toStdString();
    EXPECT_TRUE(XorrisoCheckMd5(ImagePath(QStringLiteral("dvd"))));

    // The Joliet tree holds every entry, deep ones too, under a name unique in its folder and
    // of at most 64 characters besides the dot before the extension.
    const QStringList joliet = XorrisoJolietPaths(ImagePath(QStringLiteral("dvd")));
    EXPECT_EQ(static_cast<size_t>(joliet.size()), all.size())
        << joliet.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QSet<QString>(joliet.begin(), joliet.end()).size(), joliet.size());
    for (const QString& strPath : joliet)
        EXPECT_LE(QFileInfo(strPath).fileName().size(), 65) << strPath.toStdString();
}

} // namespace
