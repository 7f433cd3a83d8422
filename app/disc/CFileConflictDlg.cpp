#include "CFileConflictDlg.h"

#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "framework/CResourceModule.h"
#include "media/CFileNode.h"
#include "media/MediaCache.h"
#include "media/MediaItem.h"
#include "media/MediaTables.h"
#include "media/PictureLoader.h"
#include "media/ThumbnailDecoder.h"
#include "os/FileTime.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include "CCheckBoxEx.h"
#include "controls/DialogLook.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace
{

// Limits in pixels for the decoded pictures, whereas kNewPicture and kOldPicture are in template
// units and go through TemplateRect first.
constexpr int kPictureWidth = 118;
constexpr int kPictureHeight = 95;

// The resource module's text wins; the built-in default is used when no module is set or it has no
// text for the control. Id 0 asks for the dialog's caption.
QString TemplateText(UINT nControlId, const char* pszDefault)
{
    const CResourceModule* pModule = CResourceModule::GetCurrent();
    const QString strText =
        pModule ? pModule->GetDialogText(CFileConflictDlg::IDD, nControlId) : QString();
    return strText.isEmpty() ? QString::fromUtf8(pszDefault) : strText;
}

struct TextPlace
{
    UINT nId;
    CRect rc;
    const char* pszDefault; // a label's text; nullptr for a value
};

// The template's statics: the two sides' titles, labels and values.
const TextPlace kTexts[] = {
    {IDC_CONFLICT_MESSAGE, {44, 14, 322, 58}, nullptr},
    {IDC_CONFLICT_NEW_TITLE, {14, 63, 160, 75}, "File to add"},
    {IDC_CONFLICT_NEW_NAME_LABEL, {14, 139, 72, 151}, "Name:"},
    {IDC_CONFLICT_NEW_NAME, {74, 139, 160, 151}, nullptr},
    {IDC_CONFLICT_NEW_FOLDER_LABEL, {14, 151, 72, 163}, "Folder:"},
    {IDC_CONFLICT_NEW_FOLDER, {74, 151, 160, 163}, nullptr},
    {IDC_CONFLICT_NEW_SIZE_LABEL, {14, 163, 72, 175}, "Size:"},
    {IDC_CONFLICT_NEW_SIZE, {74, 163, 160, 175}, nullptr},
    {IDC_CONFLICT_NEW_DATE_LABEL, {14, 175, 72, 187}, "Date:"},
    {IDC_CONFLICT_NEW_DATE, {74, 175, 160, 187}, nullptr},
    {IDC_CONFLICT_OLD_TITLE, {170, 63, 316, 75}, "File in the album"},
    {IDC_CONFLICT_OLD_NAME_LABEL, {170, 139, 228, 151}, "Name:"},
    {IDC_CONFLICT_OLD_NAME, {230, 139, 316, 151}, nullptr},
    {IDC_CONFLICT_OLD_FOLDER_LABEL, {170, 151, 228, 163}, "Folder:"},
    {IDC_CONFLICT_OLD_FOLDER, {230, 151, 316, 163}, nullptr},
    {IDC_CONFLICT_OLD_SIZE_LABEL, {170, 163, 228, 175}, "Size:"},
    {IDC_CONFLICT_OLD_SIZE, {230, 163, 316, 175}, nullptr},
    {IDC_CONFLICT_OLD_DATE_LABEL, {170, 175, 228, 187}, "Date:"},
    {IDC_CONFLICT_OLD_DATE, {230, 175, 316, 187}, nullptr},
};

// Both pictures are 79 x 59 units: CRect takes right and bottom edges, not a width and height.
const CRect kNewPicture(14, 77, 14 + 79, 77 + 59);
const CRect kOldPicture(170, 77, 170 + 79, 77 + 59);
const CRect kIconPlace(14, 26, 34, 46);

struct ButtonPlace
{
    UINT nId;
    const char* pszDefault;
    int nAnswer1; // mode 1's answer; -1 hidden
    int nAnswer2; // mode 2's answer; -1 hidden
};

// The order is the order on screen from left to right, since LayOutButtons walks the table from
// its end. Skip and Cancel appear in both modes but answer with different values, so the caller
// can tell from the answer alone which question was asked.
const ButtonPlace kButtons[] = {
    {IDC_CONFLICT_IMPORT, "Import", CONFLICT_IMPORT, -1},
    {IDC_CONFLICT_REPLACE, "Replace", -1, CONFLICT_REPLACE},
    {IDC_CONFLICT_DUPLICATE, "Duplicate", -1, CONFLICT_DUPLICATE},
    {IDC_CONFLICT_SKIP, "Skip", CONFLICT_SKIP_BURNED, CONFLICT_SKIP},
    {IDCANCEL, "Cancel", CONFLICT_CANCEL_BURNED, CONFLICT_CANCEL},
};

// "Apply to all." for the keyboard as well: Space ticks it, as Enter does, and a dotted frame
// round its caption shows that it has the focus (the focused box image alone is hard to tell
// from the normal one).
class CApplyAllBox : public CCheckBoxEx
{
public:
    using CCheckBoxEx::CCheckBoxEx;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        if (pEvent->key() != Qt::Key_Space)
            return CCheckBoxEx::keyPressEvent(pEvent);
        pEvent->accept();
    }
    void keyReleaseEvent(QKeyEvent* pEvent) override
    {
        if (pEvent->key() != Qt::Key_Space)
            return CCheckBoxEx::keyReleaseEvent(pEvent);
        pEvent->accept();
        if (!pEvent->isAutoRepeat())
            OnLButtonUp();
    }
    void paintEvent(QPaintEvent* pEvent) override
    {
        CCheckBoxEx::paintEvent(pEvent);
        if (!hasFocus())
            return;
        const int nBox = m_imgUnchecked[0] ? m_imgUnchecked[0]->width() : 0;
        const QFontMetrics metrics(m_font);
        const QRect rc(nBox + 1, 0,
                       std::min(metrics.horizontalAdvance(text()) + 4, width() - nBox - 1),
                       std::min(metrics.height() + 1, height()));
        QPainter dc(this);
        dc.setPen(QPen(m_clrText, 1, Qt::DotLine));
        dc.drawRect(rc.adjusted(0, 0, -1, -1));
    }
};

// A long folder keeps its start and its end; the whole path is the label's tip.
void SetFolderText(QLabel* pLabel, const QString& strFolder)
{
    pLabel->setText(
        QFontMetrics(pLabel->font()).elidedText(strFolder, Qt::ElideMiddle, pLabel->width()));
    pLabel->setToolTip(strFolder);
}

} // namespace

CFileConflictDlg::CFileConflictDlg(QWidget* pParent, CFileNode* pNew, CFileNode* pExisting,
                                   int nMode, bool bAllowAll, const QString& strDrive)
    : CSkinDialog(IDD, pParent), m_pNew(pNew), m_pExisting(pExisting), m_nMode(nMode),
      m_bAllowAll(bAllowAll), m_strDrive(strDrive),
      m_pIcon(
          std::make_unique<QImage>(LoadSkinImage(SkinPath(QStringLiteral("icon_warring.png"))))),
      m_pApplyAll(new CApplyAllBox(this)), m_pNewPlace(new QWidget(this)),
      m_pOldPlace(new QWidget(this)), m_pIconPlace(new QWidget(this))
{
    setWindowTitle(TemplateText(0, "File Conflict"));
    setFixedSize(TemplateWindowSize(330, 230));
    for (const TextPlace& place : kTexts)
    {
        auto* pLabel = new QLabel(this);
        pLabel->setGeometry(TemplateRect(place.rc));
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (place.pszDefault)
            pLabel->setText(TemplateText(place.nId, place.pszDefault));
        m_texts[place.nId] = pLabel;
    }
    m_texts[IDC_CONFLICT_MESSAGE]->setWordWrap(true);
    // The pictures are painted by the frame, at the places of these children, so that they move
    // with the texts when the skin makes room for its caption.
    m_pNewPlace->setGeometry(TemplateRect(kNewPicture));
    m_pOldPlace->setGeometry(TemplateRect(kOldPicture));
    m_pIconPlace->setGeometry(TemplateRect(kIconPlace));
    for (QWidget* pPlace : {m_pNewPlace, m_pOldPlace, m_pIconPlace})
        pPlace->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pApplyAll->setGeometry(TemplateRect(CRect(14, 192, 200, 204)));
    m_pApplyAll->setText(TemplateText(IDC_CONFLICT_APPLY_TO_ALL, "Apply to all."));
    for (const ButtonPlace& place : kButtons)
    {
        auto* pButton = new CPngButtonWord(this);
        pButton->setText(TemplateText(place.nId, place.pszDefault));
        m_buttons[place.nId] = pButton;
        const int nAnswer = m_nMode == CONFLICT_MODE_BURNED ? place.nAnswer1 : place.nAnswer2;
        const bool bOk = place.nId != IDCANCEL;
        connect(pButton, &QAbstractButton::clicked, this,
                [this, nAnswer, bOk] { Answer(nAnswer, bOk); });
    }
}

CFileConflictDlg::~CFileConflictDlg() = default;

// An id without a button gives nullptr; find is used because operator[] would add an empty entry
// and is not available in a const method.
CPngButtonWord* CFileConflictDlg::GetButton(UINT nId) const
{
    const auto it = m_buttons.find(nId);
    return it == m_buttons.end() ? nullptr : it->second;
}

QLabel* CFileConflictDlg::GetText(UINT nId) const
{
    const auto it = m_texts.find(nId);
    return it == m_texts.end() ? nullptr : it->second;
}

QString CFileConflictDlg::FolderText(CFileNode* pEntry, const QString& strDrive, bool bNewSide)
{
    if (!pEntry)
        return QString();
    if (bNewSide || pEntry->IsOnDisc())
    {
        const QString& strSource = pEntry->GetSourcePath();
        return DiscFolderText(
            strSource.left(std::max<qsizetype>(strSource.lastIndexOf(QLatin1Char('/')), 0)),
            strDrive);
    }
    // An entry still to be burned: where it will stand on the disc.
    QString strPath;
    for (CFileNode* pNode = pEntry->GetParent(); pNode && pNode->GetParent();
         pNode = pNode->GetParent())
        strPath.prepend(QLatin1Char('/') + pNode->GetName());
    return DiscFolderText(strDrive + QLatin1Char(':') + strPath, strDrive);
}

QString CFileConflictDlg::DiscFolderText(const QString& strFolder, const QString& strDrive)
{
    // The disc's own form "NAME:/A/B" is no place a user knows: the folder on the disc comes
    // first, the drive after it by its name.
    const QString strPrefix = strDrive + QLatin1Char(':');
    if (strDrive.isEmpty() || !strFolder.startsWith(strPrefix, Qt::CaseInsensitive))
        return strFolder;
    QString strPath = strFolder.mid(strPrefix.size());
    if (!strPath.startsWith(QLatin1Char('/')))
        strPath.prepend(QLatin1Char('/'));
    return strPath + QStringLiteral(" (") + strDrive + QLatin1Char(')');
}

QString CFileConflictDlg::SizeText(ULONGLONG nBytes)
{
    // Whole kilobytes, rounded down: 1536 bytes show as "1 KB" and 1023 as "0 KB".
    return QString::asprintf("%d KB", static_cast<int>(nBytes / 1024));
}

QString CFileConflictDlg::DateText(const FILETIME& ftLastWrite)
{
    SYSTEMTIME st{};
    if (!os::FileTimeToLocalSystemTime(ftLastWrite, st))
        return QString();
    // Month and day are padded with a blank, not a zero, as in "2024/ 3/ 7". A time that cannot be
    // converted leaves the label empty.
    return QString::asprintf("%d/%2d/%2d", st.wYear, st.wMonth, st.wDay);
}

QImage CFileConflictDlg::Picture(CFileNode* pEntry, qreal dRatio) const
{
    if (!pEntry)
        return QImage();
    const QString& strPath = pEntry->GetSourcePath();
    const INT nType = ClassifyFileName(pEntry->GetName());
    QImage picture;
    if (MediaItem* pItem = MediaCache::Instance().Find(strPath))
    {
        INT nKind = 0;
        picture = GetPicture(*pItem, &nKind);
    }
    if (picture.isNull() && nType == MEDIA_PHOTO &&
        !strPath.startsWith(m_strDrive + QLatin1Char(':')))
        picture = DecodePhotoScaled(strPath, nullptr);
    if (picture.isNull())
        return picture;
    // Shown fitted into 118 x 95 keeping its proportions; smaller pictures keep their size. On a
    // dense screen it keeps as many of its pixels as the screen shows at that size.
    QSize szShown = picture.size();
    if (szShown.width() > kPictureWidth || szShown.height() > kPictureHeight)
        szShown.scale(kPictureWidth, kPictureHeight, Qt::KeepAspectRatio);
    const QSize szDevice = szShown * dRatio;
    if (picture.width() > szDevice.width() || picture.height() > szDevice.height())
        picture = picture.scaled(szDevice, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(qreal(picture.width()) / szShown.width());
    return picture;
}

BOOL CFileConflictDlg::OnInitDialog()
{
    // Mode 2 has no Import; mode 1 no Replace or Duplicate; an entry on the disc is never
    // replaced. The row is laid out before the skin moves every child.
    m_buttons[IDC_CONFLICT_IMPORT]->setVisible(m_nMode == CONFLICT_MODE_BURNED);
    m_buttons[IDC_CONFLICT_DUPLICATE]->setVisible(m_nMode == CONFLICT_MODE_NAME);
    const bool bReplace =
        m_nMode == CONFLICT_MODE_NAME && !(m_pExisting && m_pExisting->IsOnDisc());
    m_buttons[IDC_CONFLICT_REPLACE]->setVisible(bReplace);
    m_buttons[IDC_CONFLICT_REPLACE]->setEnabled(bReplace);
    LayOutButtons();
    CSkinDialog::OnInitDialog();
    for (auto& [nId, pButton] : m_buttons)
        pButton->SetDialogImages();
    m_pApplyAll->LoadImageW();
    if (!m_bAllowAll)
    {
        m_pApplyAll->setEnabled(false);
        m_pApplyAll->hide();
    }
    if (m_bLocalTarget)
    {
        m_texts[IDC_CONFLICT_NEW_TITLE]->setText(os::LoadResString(IDS_RESTORE_CONFLICT_DISC));
        m_texts[IDC_CONFLICT_OLD_TITLE]->setText(os::LoadResString(IDS_RESTORE_CONFLICT_LOCAL));
    }
    m_texts[IDC_CONFLICT_MESSAGE]->setText(os::LoadResString(
        m_nMode == CONFLICT_MODE_NAME ? IDS_FILE_NAME_EXISTS : IDS_FILE_BURNED_BEFORE));

    if (m_pNew)
    {
        m_texts[IDC_CONFLICT_NEW_NAME]->setText(m_pNew->GetName());
        SetFolderText(m_texts[IDC_CONFLICT_NEW_FOLDER], FolderText(m_pNew, m_strDrive, true));
        m_texts[IDC_CONFLICT_NEW_SIZE]->setText(SizeText(m_pNew->GetSize()));
        m_texts[IDC_CONFLICT_NEW_DATE]->setText(DateText(m_pNew->GetLastWriteTime()));
        m_imgNew = Picture(m_pNew, devicePixelRatioF());
    }
    const bool bOld = m_pExisting != nullptr;
    for (UINT nId :
         {IDC_CONFLICT_OLD_TITLE, IDC_CONFLICT_OLD_NAME_LABEL, IDC_CONFLICT_OLD_NAME,
          IDC_CONFLICT_OLD_FOLDER_LABEL, IDC_CONFLICT_OLD_FOLDER, IDC_CONFLICT_OLD_SIZE_LABEL,
          IDC_CONFLICT_OLD_SIZE, IDC_CONFLICT_OLD_DATE_LABEL, IDC_CONFLICT_OLD_DATE})
        m_texts[nId]->setVisible(bOld);
    if (bOld)
    {
        m_texts[IDC_CONFLICT_OLD_NAME]->setText(m_pExisting->GetName());
        SetFolderText(m_texts[IDC_CONFLICT_OLD_FOLDER],
                      FolderText(m_pExisting, m_strDrive, m_bLocalTarget));
        m_texts[IDC_CONFLICT_OLD_SIZE]->setText(SizeText(m_pExisting->GetSize()));
        m_texts[IDC_CONFLICT_OLD_DATE]->setText(DateText(m_pExisting->GetLastWriteTime()));
        m_imgExisting = Picture(m_pExisting, devicePixelRatioF());
    }

    m_buttons[IDCANCEL]->setFocus();
    return TRUE;
}

void CFileConflictDlg::LayOutButtons()
{
    // The visible buttons in one row, right-aligned, at the fixed width the dialog images give
    // them (76 units): mode 2's four fill the row, so "Apply to all." stands above it.
    int nRight = 322;
    // From right to left, 76 units per button and a gap of 3: Cancel takes 246 to 322, the next
    // one 167 to 243, then 88 to 164 and 9 to 85. A hidden button takes no place, so the others
    // close up.
    for (auto it = std::rbegin(kButtons); it != std::rend(kButtons); ++it)
    {
        CPngButtonWord* pButton = m_buttons[it->nId];
        // isHidden and not isVisible: before the dialog is on screen isVisible is false for every
        // child, and no button would be placed.
        if (pButton->isHidden())
            continue;
        pButton->setGeometry(TemplateRect(CRect(nRight - 76, 208, nRight, 223)));
        nRight -= 79;
    }
}

void CFileConflictDlg::Answer(int nAnswer, bool bOk)
{
    // Stored before done, because done ends the exec call in Ask, which then reads m_nAnswer.
    m_nAnswer = nAnswer;
    done(bOk ? IDOK : IDCANCEL);
}

CONFLICT_ANSWER CFileConflictDlg::Ask()
{
    exec();
    // exec's own result is not needed, as m_nAnswer is more exact. The check box counts only when
    // the caller allowed it, so a hidden box cannot apply an answer to all files.
    return CONFLICT_ANSWER{m_nAnswer, m_bAllowAll && m_pApplyAll->GetSate() == 1};
}

void CFileConflictDlg::OnPaint()
{
    // SetStuff moves its rectangles right by the frame's border, which the places already are.
    // The pieces are composed as dense as the screen and placed by their logical size.
    auto placed = [](const QWidget* pPlace, const QSize& size)
    { return CRect::FromQRect(QRect(pPlace->pos() - QPoint(3, 0), size)); };
    const qreal dRatio = devicePixelRatioF();
    auto piece = [&](const QWidget* pPlace, const QImage& picture, bool bVideo)
    {
        const QSize size = pPlace->size();
        QImage img(size * dRatio, QImage::Format_RGB32);
        img.setDevicePixelRatio(dRatio);
        img.fill(QColor(240, 240, 240));
        QPainter dc(&img);
        const QImage frame(
            LoadSkinImage(SkinPath(bVideo ? QStringLiteral("list_thumb_video.png")
                                          : QStringLiteral("list_thumb_landscape.png")),
                          dRatio));
        if (!frame.isNull())
            dc.drawImage(QRect(QPoint(0, 0), size), frame);
        if (!picture.isNull())
        {
            const QSize szPicture = SkinImageSize(picture);
            dc.drawImage((size.width() - szPicture.width()) / 2,
                         (size.height() - szPicture.height()) / 2, picture);
        }
        dc.end();
        SetStuff(img, {{placed(pPlace, size), CRect(0, 0, size.width(), size.height())}});
    };
    piece(m_pNewPlace, m_imgNew, m_pNew && ClassifyFileName(m_pNew->GetName()) == MEDIA_VIDEO);
    if (m_pExisting)
        piece(m_pOldPlace, m_imgExisting, ClassifyFileName(m_pExisting->GetName()) == MEDIA_VIDEO);
    if (!m_pIcon->isNull())
    {
        const QSize size = SkinImageSize(*m_pIcon);
        QImage img(m_pIcon->size(), QImage::Format_RGB32);
        img.setDevicePixelRatio(m_pIcon->devicePixelRatio());
        img.fill(QColor(240, 240, 240));
        QPainter(&img).drawImage(0, 0, *m_pIcon);
        SetStuff(img, {{placed(m_pIconPlace, size), CRect(0, 0, size.width(), size.height())}});
    }
    CSkinDialog::OnPaint();
}

QBrush CFileConflictDlg::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        // The question uses the message font and the other statics the text font; the brush stays
        // the one the base chose.
        SetStaticLook(pDC, pWnd,
                      pWnd == m_texts[IDC_CONFLICT_MESSAGE] ? g_fontMessage() : g_fontText());
    }
    return brush;
}

void CFileConflictDlg::reject()
{
    // Escape gives the same answer as the Cancel button of the current mode, so Ask does not
    // return a value left from before.
    Answer(m_nMode == CONFLICT_MODE_BURNED ? CONFLICT_CANCEL_BURNED : CONFLICT_CANCEL, false);
}
