#pragma once
// The whole program started in-process as a user starts it: the real start-up of CLumarchApp
// with the laid-out program folder, a home of its own whose pictures folder is a folder of
// generated photos with capture dates (a video and a camera RAW file among them where a journey
// wants them), and emulated writers in that home. A journey runs inside
// the main window's event loop and drives it only through its widgets, keys and the modal
// dialogs' own buttons.

#include "CLumarchApp.h"
#include "CLumarchDlg.h"
#include "CCheckBoxEx.h"
#include "CMenuEx.h"
#include "brenix/Brenix.h"
#include "brenix/EmulatedWriters.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/ListEntry.h"
#include "disc/CBurnNote.h"
#include "disc/CBurnProgress.h"
#include "disc/CDiscLabel.h"
#include "disc/CFileConflictDlg.h"
#include "disc/CInsertDisc.h"
#include "CDeleteFileDlg.h"
#include "engine/EngineTestSupport.h"
#include "framework/WindowMessages.h"
#include "media/CFileNode.h"
#include "res/ResourceIds.h"
#include "support/JpegFixture.h"
#include "support/RawFixture.h"
#include "support/VideoFixture.h"
#include "EventWait.h"
#include "ShownWidgets.h"
#include "WidgetPixels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace journey
{

// A photo whose EXIF block gives its capture date ("YYYY:MM:DD HH:MM:SS"); nSeed makes its
// pixels, so that photos of different seeds differ in content. Small by default; with
// bNoise its pixels are noise, which JPEG cannot shrink (about 3 bytes a pixel).
inline bool SavePhoto(const QString& strPath, const QByteArray& taken, int nSeed,
                      QSize size = QSize(64, 48), bool bNoise = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((nSeed * 47) % 360, 200, 220));
    if (bNoise)
    {
        quint32 nState = static_cast<quint32>(nSeed) * 2654435761u + 1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                nState = nState * 1664525u + 1013904223u;
                image.setPixel(x, y, nState >> 8);
            }
    }
    QPainter dc(&image);
    dc.fillRect(nSeed % 40, 8, 16, 16, Qt::black);
    dc.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", bNoise ? 100 : 90))
        return false;
    fixture::ExifBlock exif(false);
    const INT nSub = exif.AddDirectory();
    exif.AddAscii(nSub, 0x9003, taken);
    exif.LinkSubDirectory(0, 0x8769, nSub);
    QDir().mkpath(strPath.section(QLatin1Char('/'), 0, -2));
    return fixture::JpegFile().Exif(exif).Raw(jpeg.mid(2)).Save(strPath);
}

// Writes a file whose last write time is the capture date ("YYYY:MM:DD HH:MM:SS", local time):
// the timeline dates what is no JPEG by that time, as a camera's card leaves it.
inline bool SaveDated(const QString& strPath, const QByteArray& bytes, const QByteArray& taken)
{
    QDir().mkpath(strPath.section(QLatin1Char('/'), 0, -2));
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    const QDateTime when =
        QDateTime::fromString(QString::fromLatin1(taken), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return when.isValid() && file.setFileTime(when, QFileDevice::FileModificationTime);
}

// A short video (two seconds of solid frames of fixture::AviFrameColour) taken then.
inline bool SaveVideo(const QString& strPath, const QByteArray& taken)
{
    return SaveDated(strPath, fixture::MakeAvi(64, 48, 20, 10, taken), taken);
}

// A camera RAW file (a DNG, left half red, right half blue) taken then.
inline bool SaveRaw(const QString& strPath, const QByteArray& taken)
{
    return SaveDated(strPath, fixture::MakeDng(96, 64, nullptr, taken), taken);
}

// The texts a window shows in its labels, buttons and tips, and its title.
inline QStringList WidgetTexts(const QWidget* pWindow)
{
    QStringList texts{pWindow->windowTitle(), pWindow->toolTip()};
    for (const QWidget* pChild : pWindow->findChildren<QWidget*>())
    {
        if (!pChild->isVisibleTo(pWindow))
            continue;
        texts << pChild->toolTip();
        if (const auto* pLabel = qobject_cast<const QLabel*>(pChild))
            texts << pLabel->text();
        else if (const auto* pButton = qobject_cast<const QAbstractButton*>(pChild))
            texts << pButton->text();
    }
    texts.removeAll(QString());
    return texts;
}

// Answers the modal dialogs as they open, by their own buttons, and keeps what they showed.
// Each kind of dialog has its answer; a message box without one is answered by button 1.
class ModalAnswers
{
public:
    ModalAnswers()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(20);
    }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    QString m_strDiscName = QStringLiteral("Summer");
    int m_nMessageAnswer = IDOK;
    int m_nConflictAnswer = IDCANCEL;
    bool m_bConflictForAll = false; // ticks "Apply to all" before answering
    // Clicks Cancel of the progress dialog once its burn bar has passed this value (-1: never).
    int m_nCancelBurnAt = -1;
    // Run once, from within the progress dialog, as soon as its headline says it verifies.
    std::function<void()> m_fnWhileVerifying;

    QStringList m_messages;      // message boxes
    QStringList m_notes;         // burn result notes
    QStringList m_conflicts;     // file conflict questions (their texts)
    QStringList m_insertDisc;    // insert-disc dialogs, answered by their Cancel
    QStringList m_removals;      // removal questions, answered by "Yes to all" or "Yes"
    QStringList m_progressTexts; // every headline the progress dialog showed
    QStringList m_dialogTexts;   // what every dialog showed when it was first seen
    int m_nBurnBarMax = -1;
    int m_nVerifyBarMax = -1;
    int m_nLabelsAsked = 0;
    int m_nProgressRuns = 0;

private:
    void Tick()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pModal->isVisible())
            return;
        // The main window itself runs modally too.
        if (pModal != m_pLastSeen && !dynamic_cast<CLumarchDlg*>(pModal))
        {
            m_pLastSeen = pModal;
            m_dialogTexts << WidgetTexts(pModal);
        }
        if (auto* pBox = qobject_cast<CMsgDlg*>(pModal))
        {
            m_messages << pBox->GetMessageLabel()->text();
            QTest::mouseClick(pBox->GetButton(m_nMessageAnswer), Qt::LeftButton);
        }
        else if (auto* pLabel = qobject_cast<CDiscLabel*>(pModal))
        {
            ++m_nLabelsAsked;
            pLabel->GetEdit()->selectAll();
            QTest::keyClicks(pLabel->GetEdit(), m_strDiscName);
            QTest::mouseClick(pLabel->GetOK(), Qt::LeftButton);
        }
        else if (auto* pProgress = qobject_cast<CBurnProgress*>(pModal))
        {
            Watch(pProgress);
            if (m_fnWhileVerifying &&
                pProgress->GetHeadline()->text() == QStringLiteral("Verifying..."))
                std::exchange(m_fnWhileVerifying, nullptr)();
        }
        else if (auto* pNote = qobject_cast<CBurnNote*>(pModal))
        {
            m_notes << pNote->GetMessageLabel()->text();
            QTest::mouseClick(pNote->GetOK(), Qt::LeftButton);
        }
        else if (auto* pInsert = qobject_cast<CInsertDisc*>(pModal))
        {
            m_insertDisc << pInsert->GetMessageLabel()->text();
            QTest::mouseClick(pInsert->GetButton(IDOK), Qt::LeftButton);
        }
        else if (auto* pRemove = qobject_cast<CDeleteFileDlg*>(pModal))
        {
            m_removals << pRemove->GetMessageLabel()->text();
            QTest::mouseClick(pRemove->GetYesToAllButton()->isVisible()
                                  ? pRemove->GetYesToAllButton()
                                  : pRemove->GetYesButton(),
                              Qt::LeftButton);
        }
        else if (auto* pConflict = qobject_cast<CFileConflictDlg*>(pModal))
        {
            QString strText;
            for (QLabel* pText : pConflict->findChildren<QLabel*>())
                if (!pText->text().isEmpty())
                    strText += pText->text() + QLatin1Char('\n');
            m_conflicts << strText;
            if (m_bConflictForAll && pConflict->GetApplyToAll()->isVisible())
                QTest::mouseClick(pConflict->GetApplyToAll(), Qt::LeftButton);
            QTest::mouseClick(pConflict->GetButton(m_nConflictAnswer), Qt::LeftButton);
        }
    }
    // The progress dialog ends by itself; its bars and headline are followed as they change.
    void Watch(CBurnProgress* pProgress)
    {
        if (m_pWatched == pProgress)
            return;
        m_pWatched = pProgress;
        ++m_nProgressRuns;
        QObject::connect(pProgress->GetBurnBar(), &QProgressBar::valueChanged, pProgress,
                         [this, pProgress](int nValue)
                         {
                             m_nBurnBarMax = std::max(m_nBurnBarMax, nValue);
                             if (m_nCancelBurnAt >= 0 && nValue > m_nCancelBurnAt)
                             {
                                 m_nCancelBurnAt = -1;
                                 QTimer::singleShot(0, pProgress,
                                                    [pProgress] {
                                                        QTest::mouseClick(pProgress->GetCancel(),
                                                                          Qt::LeftButton);
                                                    });
                             }
                         });
        QObject::connect(pProgress->GetVerifyBar(), &QProgressBar::valueChanged, pProgress,
                         [this](int nValue)
                         { m_nVerifyBarMax = std::max(m_nVerifyBarMax, nValue); });
        QObject::connect(pProgress, &QObject::destroyed, [this] { m_pWatched = nullptr; });
        m_progressTexts << pProgress->GetHeadline()->text();
    }

    QTimer m_timer;
    QObject* m_pWatched = nullptr;
    QPointer<QWidget> m_pLastSeen;
    // Follows a progress dialog from the moment it is shown: on a busy machine a whole burn can
    // pass between two ticks of the timer.
    ShownWidgets m_progressShown{[this](QWidget* pWidget)
                                 {
                                     if (auto* pProgress = qobject_cast<CBurnProgress*>(pWidget))
                                         Watch(pProgress);
                                 }};
};

class JourneyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        for (const char* pszName : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                    brenix::kEmulatedWritersVariable})
            m_savedEnv[pszName] = qEnvironmentVariableIsSet(pszName)
                                      ? std::optional<QByteArray>(qgetenv(pszName))
                                      : std::nullopt;
        qputenv("HOME", QFile::encodeName(Home()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home("/.config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(Home("/.local/share")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(Home("/.cache")));
        ASSERT_TRUE(QDir().mkpath(Home("/.config")));
        ASSERT_TRUE(QDir().mkpath(Home("/discs")));
        ASSERT_TRUE(QDir().mkpath(Pictures()));
        QFile dirs(Home("/.config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
        dirs.close();
        SetWriters(QStringLiteral("dvd=%1,profile=0x1A,capacity=67108864").arg(Image()));

        m_strSavedFolder = QDir::currentPath();
        m_services.strProgramFolder = QStringLiteral(LUMARCH_PROGRAM_DIR);
        m_services.strLockPath = Home("/Lumarch.lock");
        SetLanguage("en_US.UTF-8");
        m_services.pfnScreenDpi = [] { return std::make_pair(96.0, 96.0); };
        // The real engine, reading the writers from the environment; a test machine's own
        // drives stay out.
        m_services.pfnEngineInit = [](DWORD dwFlags, const char* pszWriters)
        { return brenix::Init(dwFlags | brenix::BX_INIT_EMULATED_ONLY, pszWriters); };
        m_services.pfnWarningBox = [this](const QString& strText) { m_startWarnings << strText; };
    }
    void TearDown() override
    {
        QDir::setCurrent(m_strSavedFolder);
        for (const auto& [strName, value] : m_savedEnv)
            if (value)
                qputenv(strName.c_str(), *value);
            else
                qunsetenv(strName.c_str());
    }

    void SetLanguage(const char* pszLang)
    {
        m_pLocale = std::make_unique<os::CLocale>(
            [strLang = QString::fromLatin1(pszLang)](const char* pszName)
            { return qstrcmp(pszName, "LANG") == 0 ? strLang : QString(); });
        m_services.pLocale = m_pLocale.get();
    }
    void SetWriters(const QString& strList)
    {
        qputenv(brenix::kEmulatedWritersVariable, QFile::encodeName(strList));
    }

    QString Home(const char* pszBelow = "") const
    {
        return (m_strHome.isEmpty() ? m_home.path() : m_strHome) + QLatin1String(pszBelow);
    }
    QString Pictures(const QString& strBelow = QString()) const
    {
        return Home("/Pictures") + (strBelow.isEmpty() ? QString() : QLatin1Char('/') + strBelow);
    }
    QString Image(const char* pszName = "dvd") const
    {
        return Home("/discs/") + QLatin1String(pszName) + QStringLiteral(".img");
    }
    QString DiscFolder() const { return Home("/discs"); }

    // Starts the program and runs the journey once its main window is up; the journey's end
    // (or its first failed assertion) closes the window. Every modal dialog on the way, the
    // closing questions too, is answered by m_answers.
    void RunProgram(const std::function<void()>& fnJourney)
    {
        CLumarchApp app(m_services);
        m_answers.m_nMessageAnswer = IDOK;
        bool bRan = false;
        QTimer::singleShot(0,
                           [&]
                           {
                               m_pDlg = app.GetMainWnd();
                               ASSERT_NE(m_pDlg, nullptr);
                               bRan = true;
                               Settle();
                               fnJourney();
                               m_answers.m_nMessageAnswer = IDOK;
                               m_answers.m_nCancelBurnAt = -1;
                               PostMessage(m_pDlg, WM_CLOSE);
                               EXPECT_EVENTUALLY(!m_pDlg->isVisible());
                           });
        app.InitInstance();
        m_pDlg = nullptr;
        app.ExitInstance();
        EXPECT_TRUE(bRan);
        EXPECT_TRUE(m_startWarnings.isEmpty()) << m_startWarnings.join('\n').toStdString();
    }

    // Until nothing of the window's own work runs (place check, fills, disc load, marking) and
    // no dialog is open over it (the main window itself runs modally).
    bool Idle() const
    {
        return !m_pDlg->IsCheckingPlace() && !m_pDlg->IsSourceFilling() &&
               !m_pDlg->IsDestFilling() && !m_pDlg->IsDiscLoading() && !m_pDlg->IsMarking() &&
               QApplication::activeModalWidget() == m_pDlg;
    }
    void Settle()
    {
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(Idle());
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(Idle());
    }

    CListCtrlEx1* Source() const { return m_pDlg->GetSourceList(); }
    CListCtrlEx1* Dest() const { return m_pDlg->GetDestList(); }
    QStringList Names(const CListCtrlEx1* pList) const
    {
        QStringList names;
        for (int i = 0; i < pList->GetItemCount(); ++i)
            names << pList->GetEntry(i)->m_strName;
        return names;
    }
    // The names a pane lists, in name order, as one text that failures print.
    std::string Listed(const CListCtrlEx1* pList) const
    {
        QStringList names = Names(pList);
        names.sort();
        return names.join(QStringLiteral(", ")).toStdString();
    }
    int IndexOf(const CListCtrlEx1* pList, const QString& strName) const
    {
        return static_cast<int>(Names(pList).indexOf(strName));
    }
    void Click(UINT nId)
    {
        QWidget* pButton = m_pDlg->GetDlgItem(nId);
        ASSERT_NE(pButton, nullptr);
        ASSERT_EVENTUALLY(pButton->isEnabled()) << nId;
        QTest::mouseClick(pButton, Qt::LeftButton, {}, pButton->rect().center());
    }
    bool Enabled(UINT nId) const { return m_pDlg->GetDlgItem(nId)->isEnabled(); }
    // Double-clicks the tile of that name in the source pane, as a user opens it.
    void OpenSourceItem(const QString& strName)
    {
        const int nItem = IndexOf(Source(), strName);
        ASSERT_GE(nItem, 0) << strName.toStdString() << " in "
                            << Names(Source()).join(", ").toStdString();
        Source()->EnsureVisible(nItem);
        QTest::mouseDClick(Source()->viewport(), Qt::LeftButton, {},
                           Source()->GetTileRect(nItem).center());
        Settle();
    }
    void Tick(CListCtrlEx1* pList, int nItem)
    {
        pList->EnsureVisible(nItem);
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                          pList->GetCheckBoxRect(nItem).center());
        ASSERT_EVENTUALLY(pList->GetEntry(nItem)->m_nCheck == CHECK_FULL);
    }
    void TickAll(CListCtrlEx1* pList)
    {
        for (int i = 0; i < pList->GetItemCount(); ++i)
            Tick(pList, i);
    }
    // Adds what is ticked with the arrow and waits until the compilation shows nCount entries.
    void AddTicked(int nCount)
    {
        Click(IDC_ADD_TO_ALBUM);
        ASSERT_EVENTUALLY(Dest()->GetItemCount() == nCount);
        Settle();
    }
    // Chooses the entry of that text in the popup the next click opens, going down submenus
    // whose text is in path: {"Timeline", "2023", "July"}.
    void ChooseFromMenu(UINT nButton, QStringList path)
    {
        QTimer timer;
        bool bDone = false;
        QObject::connect(
            &timer, &QTimer::timeout,
            [&]
            {
                auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!pMenu || path.isEmpty())
                    return;
                for (QAction* pAction : pMenu->actions())
                {
                    if (pAction->text().trimmed() != path.first() || !pAction->isEnabled())
                        continue;
                    if (pAction->menu() && pAction->menu()->isVisible())
                        return;
                    path.removeFirst();
                    pMenu->setActiveAction(pAction);
                    QTest::keyClick(pMenu, pAction->menu() ? Qt::Key_Right : Qt::Key_Return);
                    bDone = path.isEmpty();
                    return;
                }
            });
        timer.start(20);
        Click(nButton);
        ASSERT_EVENTUALLY(bDone) << "left in the menu: " << path.join(" > ").toStdString();
        Settle();
    }
    // Clicks Burn and waits for the result note, answering the dialogs on the way.
    void Burn()
    {
        const qsizetype nNotes = m_answers.m_notes.size();
        Click(IDC_BURN);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_answers.m_notes.size() > nNotes; }, 20000))
            << "no result note; messages: " << m_answers.m_messages.join(" | ").toStdString();
        Settle();
    }
    // The user pushes the tray of the emulated writer back in, after the window has taken the
    // ejected disc out, and waits until the disc is read in.
    void CloseTray()
    {
        const brenix::BX_DEVICE_TYPE writer = m_pDlg->GetDiscStatus().m_writer;
        // The window has seen the disc of a burn go (a disc it could not read before the burn
        // was never loaded, so that alone does not tell).
        ASSERT_EVENTUALLY(m_pDlg->GetDiscStatus().m_nBurnState != 2);
        ASSERT_EVENTUALLY(!m_pDlg->GetDiscStatus().m_bDiscLoaded && Idle());
        brenix::OpenTray(writer, false);
        ASSERT_EVENTUALLY(brenix::IsDiscPresent(writer));
        ASSERT_EVENTUALLY(m_pDlg->GetDiscStatus().m_bDiscLoaded && Idle());
        Settle();
    }
    bool OnDisc(const CListCtrlEx1* pList, const QString& strName) const
    {
        const int nItem = IndexOf(pList, strName);
        return nItem >= 0 && pList->GetEntry(nItem)->IsOnDisc();
    }

    QTemporaryDir m_home;
    // Set before SetUp: the home of another process of the journey, used instead of m_home.
    QString m_strHome;
    std::map<std::string, std::optional<QByteArray>> m_savedEnv;
    QString m_strSavedFolder;
    std::unique_ptr<os::CLocale> m_pLocale;
    CLumarchApp::Services m_services;
    QStringList m_startWarnings;
    CLumarchDlg* m_pDlg = nullptr;
    ModalAnswers m_answers;
};

} // namespace journey
