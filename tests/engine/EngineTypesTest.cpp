#include "brenix/BrenixTypes.h"
#include "morvane/MorvaneTypes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace morvane;

TEST(VolumeInfo, ZeroFilledWithNameInSecondText)
{
    // The name is 12 UTF-16 units, so its text takes 24 bytes and the last loop starts right on
    // the terminator.
    const CD_VOLUME_INFO info = MakeVolumeInfo(QStringLiteral("Holiday 2024"));
    const auto* pBytes = reinterpret_cast<const unsigned char*>(&info);
    for (size_t i = 0; i < sizeof(info.szReserved); ++i)
        EXPECT_EQ(pBytes[i], 0) << i;
    EXPECT_EQ(GetVolumeName(info), QStringLiteral("Holiday 2024"));
    // everything after the name's terminator stays zero
    for (size_t i = offsetof(CD_VOLUME_INFO, szVolumeName) + 12 * 2; i < sizeof(info); ++i)
        ASSERT_EQ(pBytes[i], 0) << i;
}

TEST(VolumeInfo, LongNamesAreLimitedTo32Units)
{
    struct Case
    {
        QString strIn;
        QString strOut;
    };
    const QString str40 = QString(40, QLatin1Char('A'));
    // 31 units, then a character outside the BMP: the pair would not fit whole.
    const QString strPair = QString(31, QLatin1Char('B')) + QString::fromUcs4(U"\U0001F4F7");
    const Case cases[] = {
        {str40, QString(32, QLatin1Char('A'))},
        {QString(32, QLatin1Char('C')), QString(32, QLatin1Char('C'))},
        {strPair, QString(31, QLatin1Char('B'))},
        {QString(), QString()},
    };
    for (const Case& c : cases)
    {
        const CD_VOLUME_INFO info = MakeVolumeInfo(c.strIn);
        EXPECT_EQ(GetVolumeName(info), c.strOut) << c.strIn.toStdString();
        // Index 32 is the terminator's slot, so even a name that fills all 32 units stays
        // terminated.
        EXPECT_EQ(info.szVolumeName[32], 0);
    }
}

TEST(DiscFullInfo, PackedFiguresSitAtTheirOffsets)
{
    brenix::DISC_FULL_INFO info;
    info.dwMediumType = brenix::MMC_MEDIUM_DVD_PLUS_RW;
    info.dwDiscClass = brenix::DISC_CLASS_DVD;
    info.dwFreeBlocks = 0x01020304;
    info.byDiscStatus = brenix::BX_DISC_STATUS_COMPLETE;
    const auto* pBytes = reinterpret_cast<const unsigned char*>(
        static_cast<const brenix::DISC_FULL_INFO_FIXED*>(&info));
    DWORD dw = 0;
    std::memcpy(&dw, pBytes + 4, 4);
    EXPECT_EQ(dw, 0x1Au);
    std::memcpy(&dw, pBytes + 9, 4);
    EXPECT_EQ(dw, 10u);
    std::memcpy(&dw, pBytes + 29, 4);
    EXPECT_EQ(dw, 0x01020304u);
    EXPECT_EQ(pBytes[59] & 3, 2);
}
