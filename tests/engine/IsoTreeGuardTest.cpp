// The walk over a session's trees that keeps loops away from libisofs: images written by xorriso,
// then changed by a few bytes into a directory cycle or a continuation entry that points at
// itself.

#include "EngineTestSupport.h"
#include "morvane/IsoTreeGuard.h"

#include <QtEndian>

using namespace enginetest;

namespace
{

class IsoTreeGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        WriteFile(m_dir.filePath(QStringLiteral("tree/d1/x/a.jpg")), Noise(5000, 1));
        WriteFile(m_dir.filePath(QStringLiteral("tree/d2/") + QString(200, QLatin1Char('n')) +
                                 QStringLiteral(".jpg")),
                  Noise(3000, 2));
        const QString strImage = m_dir.filePath(QStringLiteral("t.iso"));
        ASSERT_EQ(RunXorriso({QStringLiteral("-outdev"), QStringLiteral("stdio:") + strImage,
                              QStringLiteral("-map"), m_dir.filePath(QStringLiteral("tree")),
                              QStringLiteral("/"), QStringLiteral("-commit")})
                      .nExit,
                  0);
        m_image = ReadAll(strImage);
        ASSERT_GT(m_image.size(), 40 * 2048);
    }

    IsoTreeVerdict Check(const std::atomic_bool* pCancel = nullptr) const
    {
        const IsoBlockReader read = [this](DWORD nBlock, DWORD nCount, char* pOut)
        {
            const qint64 nAt = qint64(nBlock) * 2048;
            if (nAt + qint64(nCount) * 2048 > m_image.size())
                return false;
            std::memcpy(pOut, m_image.constData() + nAt, size_t(nCount) * 2048);
            return true;
        };
        return CheckIsoTree(read, 0, static_cast<DWORD>(m_image.size() / 2048), pCancel);
    }

    // The ISO 9660 directory record named pszName (as the primary tree spells it).
    qsizetype Record(const char* pszName) const
    {
        const QByteArray name(pszName);
        const qsizetype nName = m_image.indexOf(name, 17 * 2048);
        EXPECT_GT(nName, 33);
        EXPECT_EQ(m_image[nName - 1], static_cast<char>(name.size()));
        return nName - 33;
    }

    void PutBoth32(qsizetype nAt, quint32 nValue)
    {
        qToLittleEndian(nValue, m_image.data() + nAt);
        qToBigEndian(nValue, m_image.data() + nAt + 4);
    }

    QTemporaryDir m_dir;
    QByteArray m_image;
};

TEST_F(IsoTreeGuardTest, SoundTreeMayBeLoaded)
{
    EXPECT_EQ(Check(), IsoTreeVerdict::Sound);
}

TEST_F(IsoTreeGuardTest, DirectoryThatLeadsBackIsALoop)
{
    // d1's extent made that of the root directory, which holds d1's record.
    const qsizetype nRecord = Record("D1");
    PutBoth32(nRecord + 2, static_cast<quint32>(nRecord / 2048));
    EXPECT_EQ(Check(), IsoTreeVerdict::Looped);
}

TEST_F(IsoTreeGuardTest, DirectoryThatCoversTheNextOneIsALoop)
{
    // One byte: d1's length takes in the directory blocks that follow it.
    const qsizetype nRecord = Record("D1");
    m_image[nRecord + 11] = static_cast<char>(m_image[nRecord + 11] + 8);
    EXPECT_EQ(Check(), IsoTreeVerdict::Looped);
}

TEST_F(IsoTreeGuardTest, ContinuationEntryThatPointsAtItselfIsALoop)
{
    // The long name's Rock Ridge entries go on in a continuation area.
    const qsizetype nEntry = m_image.indexOf(QByteArray("CE\x1c\x01", 4), 17 * 2048);
    ASSERT_GT(nEntry, 0);
    EXPECT_EQ(Check(), IsoTreeVerdict::Sound);
    PutBoth32(nEntry + 4, static_cast<quint32>(nEntry / 2048));
    PutBoth32(nEntry + 12, static_cast<quint32>(nEntry % 2048));
    PutBoth32(nEntry + 20, 28);
    EXPECT_EQ(Check(), IsoTreeVerdict::Looped);
}

TEST_F(IsoTreeGuardTest, CancelEndsTheWalk)
{
    const std::atomic_bool bCancel = true;
    EXPECT_EQ(Check(&bCancel), IsoTreeVerdict::Cancelled);
}

} // namespace
