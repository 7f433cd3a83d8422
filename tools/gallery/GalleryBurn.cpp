#include "GalleryBurn.h"

#include "CBurnCommand.h"
#include "CBurnNote.h"
#include "CBurnProgress.h"
#include "CDiscLabel.h"
#include "CDlgValidate.h"
#include "CEraseDlg.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

std::unique_ptr<QWidget> GalleryDiscLabel()
{
    return std::make_unique<CDiscLabel>(QStringLiteral("20240815_1930"));
}

std::unique_ptr<QWidget> GalleryBurnProgress()
{
    auto pDlg = std::make_unique<CBurnProgress>(nullptr);
    // Halfway through writing, as the job's progress leaves it. Fed once the dialog is shown,
    // since showing it sets out the texts and buttons of a burn that has not begun.
    QTimer::singleShot(
        0, pDlg.get(),
        [pRaw = pDlg.get()]
        {
            DISC_JOB_PROGRESS progress;
            progress.nPhase = DiscJobPhase::Writing;
            progress.nDone = 1200;
            progress.nTotal = 2400;
            progress.bCanCancel = true;
            pRaw->ShowProgress(progress);
            pRaw->GetTimeLabel(CBurnProgress::IDC_ELAPSED)->setText(QStringLiteral("000:01:05"));
            pRaw->GetTimeLabel(CBurnProgress::IDC_REMAINING)->setText(QStringLiteral("000:01:15"));
            pRaw->GetTimeLabel(CBurnProgress::IDC_TOTAL)->setText(QStringLiteral("000:02:20"));
        });
    return pDlg;
}

std::unique_ptr<QWidget> GalleryBurnNote(int nOutcome, bool bDetail)
{
    // Without bDetail the note gets an empty detail text, so one outcome can be pictured in both
    // forms.
    const QString strDetail =
        bDetail
            ? CBurnCommand::NoteDetail(nOutcome, QStringLiteral("/2024/August/IMG_0412.JPG"), true)
            : QString();
    return std::make_unique<CBurnNote>(0, nOutcome, strDetail);
}

std::unique_ptr<QWidget> GalleryValidate()
{
    // The job the picture shows, never started; it goes with the dialog.
    auto* pJob = new CSourceCheckJob(nullptr);
    auto pDlg = std::make_unique<CDlgValidate>(*pJob, nullptr, false);
    pJob->setParent(pDlg.get());
    pDlg->ShowPath(QStringLiteral("/home/anna/Pictures/2024/August/IMG_0412.JPG"));
    return pDlg;
}

std::unique_ptr<QWidget> GalleryErase()
{
    // The job the picture shows, never started; it goes with the dialog.
    auto* pJob = new CEraseJob(0);
    auto pDlg = std::make_unique<CEraseDlg>(*pJob, nullptr, false);
    pJob->setParent(pDlg.get());
    pDlg->GetDriveLabel()->setText(QStringLiteral("Emulated DVD+RW (1.0) (dvd:)"));
    pDlg->GetBar()->setValue(35);
    pDlg->GetPercentLabel()->setText(QStringLiteral("35%"));
    pDlg->GetRemainingLabel()->setText(QStringLiteral("00:00:13"));
    return pDlg;
}
