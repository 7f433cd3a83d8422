// Keys of bytes handed in piece by piece: the key of the whole, whatever the pieces, and a new
// start forgets what came before.

#include "media/CContentDigest.h"

#include <QByteArray>

#include <gtest/gtest.h>

TEST(ContentDigestTest, PiecesGiveTheKeyOfTheWholeAndStartBeginsAgain)
{
    const QByteArray text("The quick brown fox jumps over the lazy dog");
    CContentDigest digest;
    digest.Add("left over", 9);
    digest.Start();
    for (qsizetype n = 0; n < text.size(); n += 5)
        digest.Add(text.constData() + n, static_cast<size_t>(qMin<qsizetype>(5, text.size() - n)));
    EXPECT_EQ(digest.Finish(), QStringLiteral("9e107d9d372bb6826bd81d3542a419d6"));

    digest.Start();
    digest.Add("abc", 3);
    EXPECT_EQ(digest.Finish(), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    digest.Start();
    EXPECT_EQ(digest.Finish(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")) << "no bytes";
}
