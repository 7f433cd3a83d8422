// A kill -9 right after adding: the program runs as a process of its own (this executable,
// started again for the child's part), adds three photos with the arrow, a drag from the source
// list or a drop from outside, and is killed as soon as the destination shows them. Started
// again on the same home, it offers the compilation back, whole.

#include "JourneyFixture.h"

#include "controls/ListMessages.h"

#include <QMimeData>
#include <QProcess>

#include <csignal>
#include <cstdio>

using namespace journey;

namespace
{

constexpr char kszHomeVariable[] = "LUMARCH_TEST_KILLED_HOME";
constexpr char kszGestureVariable[] = "LUMARCH_TEST_KILLED_GESTURE";
constexpr char kszAdded[] = "LUMARCH-TEST-ADDED";
const QStringList kPhotos{"a.jpg", "b.jpg", "c.jpg"};

// Drag events over the destination's viewport with that payload, then the drop.
void DropOnDest(CListCtrlEx1* pDest, QMimeData& mime)
{
    const QPoint pt(pDest->viewport()->width() - 5, pDest->viewport()->height() - 5);
    QDragEnterEvent enter(pt, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pDest->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(pt, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pDest->viewport(), &move);
    QDropEvent drop(QPointF(pt), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pDest->viewport(), &drop);
}

// The child's part: runs only when the parent starts this executable for it.
class KilledProgramChild : public JourneyTest
{
protected:
    void SetUp() override
    {
        m_strHome = qEnvironmentVariable(kszHomeVariable);
        ASSERT_FALSE(m_strHome.isEmpty());
        JourneyTest::SetUp();
        // The kill leaves no chance to remove it.
        m_home.remove();
    }
};

TEST_F(KilledProgramChild, DISABLED_AddsThenWaitsForTheKill)
{
    const QString strGesture = qEnvironmentVariable(kszGestureVariable);
    RunProgram(
        [&]
        {
            ASSERT_EQ(Listed(Source()), "a.jpg, b.jpg, c.jpg");
            if (strGesture == QLatin1String("arrow"))
            {
                TickAll(Source());
                Click(IDC_ADD_TO_ALBUM);
            }
            else if (strGesture == QLatin1String("drag"))
            {
                // What the source list's drag carries: its own format, the ticked items added.
                TickAll(Source());
                QMimeData mime;
                mime.setData(QLatin1String(kszListDragFormat), QByteArray::number(0));
                DropOnDest(Dest(), mime);
            }
            else
            {
                QMimeData mime;
                QList<QUrl> urls;
                for (const QString& strName : kPhotos)
                    urls << QUrl::fromLocalFile(Pictures(strName));
                mime.setUrls(urls);
                DropOnDest(Dest(), mime);
            }
            ASSERT_EVENTUALLY(Dest()->GetItemCount() == 3);
            Settle();
            std::printf("%s\n", kszAdded);
            std::fflush(stdout);
            QTest::qWait(60000);
            ADD_FAILURE() << "not killed";
        });
}

class KilledProgramTest : public JourneyTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        for (int i = 0; i < kPhotos.size(); ++i)
            ASSERT_TRUE(SavePhoto(Pictures(kPhotos[i]), "2024:05:01 10:00:00", i + 1));
    }
};

TEST_P(KilledProgramTest, TheCompilationComesBackAfterAKillRightAfterAdding)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kszHomeVariable), Home());
    env.insert(QLatin1String(kszGestureVariable), QLatin1String(GetParam()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=KilledProgramChild.DISABLED_AddsThenWaitsForTheKill")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    while (!output.contains(kszAdded) && child.state() == QProcess::Running)
        if (child.waitForReadyRead(60000))
            output += child.readAllStandardOutput();
        else
            break;
    ASSERT_TRUE(output.contains(kszAdded)) << output.toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    RunProgram(
        [&]
        {
            EXPECT_TRUE(m_answers.m_messages.contains(os::LoadResString(IDS_RESTORE_COMPILATION)))
                << m_answers.m_messages.join(" | ").toStdString();
            ASSERT_EVENTUALLY(Dest()->GetItemCount() == 3 && Idle());
            EXPECT_EQ(Listed(Dest()), "a.jpg, b.jpg, c.jpg");
            EXPECT_TRUE(Enabled(IDC_BURN));
        });
}

INSTANTIATE_TEST_SUITE_P(Gestures, KilledProgramTest,
                         ::testing::Values("arrow", "drag", "dropFromOutside"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

} // namespace
