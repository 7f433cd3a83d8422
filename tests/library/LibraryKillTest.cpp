// A program killed while it writes the library loses nothing it had committed, and the library
// opens again afterwards.

#include "CLibraryDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

TEST(LibraryKillTest, KillDuringWritesLosesNothingCommitted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath("library.sqlite");
    for (int nRound = 0; nRound < 3; ++nRound)
    {
        QProcess writer;
        writer.start(QStringLiteral(LUMARCH_LIBRARY_WRITER), {strPath});
        ASSERT_TRUE(writer.waitForStarted());
        QByteArray out;
        // Killed at a different point of its work each round.
        ASSERT_TRUE(QTest::qWaitFor(
            [&]
            {
                out += writer.readAllStandardOutput();
                return out.count('\n') >= 3 + 2 * nRound || writer.state() == QProcess::NotRunning;
            },
            30000));
        ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
        writer.kill(); // SIGKILL
        ASSERT_TRUE(writer.waitForFinished());
        out += writer.readAllStandardOutput();

        const QList<QByteArray> committed = out.left(out.lastIndexOf('\n')).split('\n');
        CLibraryDatabase db(strPath);
        ASSERT_EQ(db.Open(), LibraryState::Ready);
        for (const QByteArray& id : committed)
        {
            const auto disc = db.Disc(QString::fromLatin1(id));
            ASSERT_TRUE(disc) << id.toStdString();
            EXPECT_EQ(disc->files.size(), 200u) << id.toStdString();
        }
        // A change cut off is not there at all: every disc has all its files.
        const auto discs = db.ListDiscs();
        ASSERT_TRUE(discs);
        for (const LIB_DISC_SUMMARY& summary : *discs)
            EXPECT_EQ(summary.nFiles, 200) << summary.disc.strDiscId.toStdString();
    }
}

} // namespace
