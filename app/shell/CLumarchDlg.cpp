#include "CLumarchDlg.h"

#include "CLumarchApp.h"
#include "Localization.h"
#include "MainWindowEnabling.h"
#include "MainWindowKeys.h"
#include "SourceCollect.h"
#include "disc/SourceBackups.h"
#include "library/CDiscLibrary.h"
#include "CUpdateSettingDlg.h"
#include "UpdateCheckThread.h"
#include "controls/CAboutDlg.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonSwitch.h"
#include "controls/ListMessages.h"
#include "controls/LoadingDlg.h"
#include "controls/ProgramFolder.h"
#include "framework/AppMessages.h"
#include "framework/WindowTimers.h"
#include "media/CFileNode.h"
#include "media/CompilationSave.h"
#include "media/CompilationTree.h"
#include "media/MediaCache.h"
#include "media/TimelineCommands.h"
#include "media/TimelineKeys.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "framework/DialogUnits.h"
#include "framework/WindowMessages.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include "CMenuEx.h"
#include "MainWindowLayout.h"
#include "WindowPlacement.h"
#include "os/Folders.h"
#include "os/ProfileFile.h"

#include <QTimer>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace
{

// The template's size in dialog units.
constexpr CRect s_rcTemplate(0, 0, 600, 363);
const QColor s_clrCaptionText(72, 72, 72);
// Timer 1: the folder watch's fallback look.
constexpr UINT s_nFolderWatchTimer = 1;
// How far in from its edges the window is taken to resize it.
constexpr int s_nResizeBorder = 5;

// The bands and the background widen in the middle of each pane; the corners, the separator
// where the panes meet and the margins keep their drawn size. Only the background grows in
// height, between the toolbar band and the bottom band.
const SLICE_AXIS& SkinColumns()
{
    static const SLICE_AXIS s_axis{{40, 400, 500, 860}, {0.0, 0.5, 0.0, 0.5, 0.0}};
    return s_axis;
}
const SLICE_AXIS& BandRows()
{
    static const SLICE_AXIS s_axis{{}, {0.0}};
    return s_axis;
}
const SLICE_AXIS& BackgroundRows()
{
    static const SLICE_AXIS s_axis{{160, 500}, {0.0, 1.0, 0.0}};
    return s_axis;
}

// A skin picture's size at the screen scale.
QSize ScaledSize(const QImage& img)
{
    const QSize sz = SkinImageSize(img);
    return {static_cast<int>(std::lround(sz.width() * g_dScaleX)),
            static_cast<int>(std::lround(sz.height() * g_dScaleY))};
}

// The profile of the window's size and place, in the data folder, and its section.
const QLatin1StringView s_strPlacementFile("window.ini");
const QLatin1StringView s_strPlacement("MainWindow");

QImage LoadSkin(const QString& strName)
{
    return strName.isEmpty() ? QImage() : LoadSkinImage(SkinPath(strName));
}

// The pointer refers to the caller's image, so pass a member or another object that outlives its
// use, not a temporary.
QImage* OrNull(QImage& img)
{
    return img.isNull() ? nullptr : &img;
}

} // namespace

CLumarchDlg::CLumarchDlg(const CSkinImageSet* pImages, QWidget* pParent)
    : QDialog(pParent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint),
      m_pImages(pImages)
{
    setObjectName(QStringLiteral("CLumarchDlg"));
    glazery::KeepScreenPosition(this);
    const QSize szDesigned = DesignedSize();
    resize(szDesigned);
    const QScreen* pScreen = screen();
    setMinimumSize(MainWindowLayout::MinimumSize(
        szDesigned, pScreen ? pScreen->availableGeometry().size() : QSize()));
    for (int i = 0; i < CAPTION_COUNT; ++i)
    {
        const CaptionButton nButton = static_cast<CaptionButton>(i);
        const CRect rc = CRect::FromQRect(Scaled(CaptionButtonRect(nButton)));
        m_buttons[i] = std::make_unique<CRcButton>(QString(), &rc, static_cast<UINT>(i), 0, this);
    }
    m_compilation = std::make_unique<CFileNode>(0);
    // A folder, or it gets no contents and nothing can be added to it.
    m_compilation->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    m_compilation->GetFolder(true);
    m_pDestFolder = m_compilation.get();
    m_pDisc = std::make_unique<CDiscController>(m_compilation.get(), m_keys);
    // The program's one library: every disc read, burned, checked or erased goes into it.
    m_pLibrary = std::make_unique<CDiscLibrary>();
    m_pDisc->SetLibrary(m_pLibrary.get());
    connect(m_pLibrary.get(), &CDiscLibrary::StateChanged, this,
            [this](LibraryState nState, const QString& strMessage)
            {
                // Said once: the program goes on without the library, burns included.
                if (nState == LibraryState::Ready || nState == LibraryState::Closed ||
                    std::exchange(m_bLibraryMessageShown, true))
                    return;
                // Never over a window that is going: the box would wait in its destructor.
                QTimer::singleShot(0, this,
                                   [this, strMessage]
                                   {
                                       if (m_bClosing || !isVisible())
                                           return;
                                       CMsgDlg::ShowMessage(strMessage, CMsgDlg::BUTTONS_OK,
                                                            CMsgDlg::ICON_WARNING, this);
                                   });
            });
    BindDisc();
    AttachMessages(this);
}

CLumarchDlg::~CLumarchDlg()
{
    // The workers' stops below let posted work run: nothing of it may open a window now.
    m_bClosing = true;
    DetachMessages();
    m_pDisc->Shutdown();
    // First: an answer arriving while the other workers are stopped would navigate.
    m_folderCheck.Stop();
    m_pBackups.reset();
    if (m_pFolderWatch)
        m_pFolderWatch->Stop();
    m_hSourceWorker.Stop();
    m_hTransferWorker.Stop();
}

QSize CLumarchDlg::DesignedSize()
{
    const CRect rcWindow = MapDialogRect(s_rcTemplate, g_dScaleX, g_dScaleY);
    return {rcWindow.Width(), rcWindow.Height()};
}

QString CLumarchDlg::PlacementPath()
{
    return os::GetLumarchDataFolder() + QLatin1Char('/') + s_strPlacementFile;
}

void CLumarchDlg::RestorePlacement()
{
    const QString strPath = PlacementPath();
    auto value = [&](const char* pszKey)
    { return os::GetPrivateProfileInt(s_strPlacement, QLatin1String(pszKey), 0, strPath); };
    const QRect rcSaved(value("Left"), value("Top"), value("Width"), value("Height"));
    const QScreen* pScreen = QGuiApplication::screenAt(rcSaved.center());
    if (!pScreen)
        pScreen = screen();
    if (!pScreen)
        return;
    const QRect rcAvailable = pScreen->availableGeometry();
    setMinimumSize(MainWindowLayout::MinimumSize(DesignedSize(), rcAvailable.size()));
    setGeometry(
        MainWindowLayout::StartGeometry(rcSaved, DesignedSize(), rcAvailable, m_nCaptionHeight));
    if (value("Maximized") != 0)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CLumarchDlg::SavePlacement() const
{
    const QString strPath = os::PreparePrivateFile(s_strPlacementFile);
    if (strPath.isEmpty())
        return;
    const bool bMaximized = isMaximized();
    const QRect rc = bMaximized ? normalGeometry() : geometry();
    if (rc.isEmpty())
        return;
    os::CProfileFile profile;
    if (!profile.Load(strPath))
        return;
    for (const auto& [pszKey, nValue] :
         {std::pair{"Left", rc.left()}, std::pair{"Top", rc.top()}, std::pair{"Width", rc.width()},
          std::pair{"Height", rc.height()}, std::pair{"Maximized", bMaximized ? 1 : 0}})
        profile.SetString(s_strPlacement, QLatin1String(pszKey), QString::number(nValue));
    profile.Save(strPath);
}

// Positions at 96 DPI, each 18 by 18 pixels; pass them through Scaled before use. Values other
// than help and minimize get the close button's place.
CRect CLumarchDlg::CaptionButtonRect(CaptionButton nButton)
{
    switch (nButton)
    {
    case CAPTION_HELP:
        return {823, 9, 841, 27};
    case CAPTION_MINIMIZE:
        return {847, 9, 865, 27};
    default:
        return {873, 9, 891, 27};
    }
}

// Rounds each edge, not the width and height, so rectangles that share an edge still meet after
// scaling. Sizes can therefore differ by a pixel: at 1.25 the help button runs from 1029 to 1051
// (22 wide), the close button from 1091 to 1114 (23 wide).
QRect CLumarchDlg::Scaled(const CRect& rc) const
{
    auto x = [](int n) { return static_cast<int>(std::lround(n * g_dScaleX)); };
    auto y = [](int n) { return static_cast<int>(std::lround(n * g_dScaleY)); };
    return CRect(x(rc.left), y(rc.top), x(rc.right), y(rc.bottom)).ToQRect();
}

// Returns null both without an image set and for an image that is null, so callers need one test
// to skip a missing picture.
const QImage* CLumarchDlg::SkinImage(CSkinImageSet::Index nIndex) const
{
    if (!m_pImages || m_pImages->Image(nIndex).isNull())
        return nullptr;
    return &m_pImages->Image(nIndex);
}

void CLumarchDlg::setVisible(bool bVisible)
{
    // exec() shows the dialog through this method, so initialization happens just before the first
    // show. The flag is set before OnInitDialog runs; a nested show from in there would otherwise
    // initialize again.
    if (bVisible && !m_bInitialized)
    {
        m_bInitialized = true;
        OnInitDialog();
    }
    QDialog::setVisible(bVisible);
}

BOOL CLumarchDlg::OnInitDialog()
{
    m_pLoadingDlg = LoadingDlg::CreateWnd(this);
    setWindowTitle(QStringLiteral("Lumarch"));
    LoadCaptionImages();
    CreateControls();
    SetupLists();
    PlaceControls();
    LoadButtonImages();
    SetToolTips();
    m_pFolderWatch = std::make_unique<CFolderWatch>([this] { return SourceNames(); },
                                                    [this] { StartSourceFill(true); });
    // No writer is listed yet: Burn and Eject stay disabled, the compilation has the default
    // capacity.
    m_destHistory.Push(QString(), m_compilation.get());
    OpenStartupFolder();
    ApplyEnabling();
    InitDisc();
    SetTimer(this, s_nFolderWatchTimer, CFolderWatch::kPeriodMs);

    const QImage* pTop = SkinImage(CSkinImageSet::BG_TOP);
    m_nCaptionHeight =
        pTop ? ScaledSize(*pTop).height() : Scaled(CaptionButtonRect(CAPTION_CLOSE)).bottom() + 10;
    RestorePlacement();
    LayOut();
    setMouseTracking(true);

    m_shadow.Create(this);
    m_shadow.SetSize(5);
    m_shadow.SetSharpness(6);
    m_shadow.SetDarkness(60);
    m_shadow.SetPosition(0, 0);
    m_shadow.SetColor(RGB(0, 0, 0));

    // The update check runs on its own; the window does not wait for it.
    m_pUpdateCheck = std::make_unique<UpdateCheckThread>(
        GetProgramFolder(), OnlineRequest::Current(RequestLanguageCode(), SystemLanguageCode()));
    m_pUpdateCheck->Start();
    return TRUE;
}

void CLumarchDlg::LayOut()
{
    const QSize szDesigned = DesignedSize();
    for (int i = 0; i < CAPTION_COUNT; ++i)
    {
        const QRect rc =
            MainWindowLayout::Place(Scaled(CaptionButtonRect(static_cast<CaptionButton>(i))),
                                    {1.0, 0.0, 1.0, 0.0}, szDesigned, size());
        m_buttons[i]->SetRect(CRect::FromQRect(rc));
    }
    if (m_bInitialized && !m_controls.empty())
        LayOutControls();
    const QImage* pTop = SkinImage(CSkinImageSet::BG_TOP);
    const QImage* pBottom = SkinImage(CSkinImageSet::BG_BOTTOM);
    setMask(WindowRegion(pTop ? *pTop : QImage(), pBottom ? *pBottom : QImage(), size(), g_dScaleX,
                         g_dScaleY));
    m_rcClient = CRect::FromQRect(rect());
    update();
}

void CLumarchDlg::resizeEvent(QResizeEvent* pEvent)
{
    QDialog::resizeEvent(pEvent);
    LayOut();
}

Qt::Edges CLumarchDlg::ResizeEdgesAt(const QPoint& pt) const
{
    Qt::Edges edges;
    if (isMaximized() || isFullScreen())
        return edges;
    if (pt.x() < s_nResizeBorder)
        edges |= Qt::LeftEdge;
    else if (pt.x() >= width() - s_nResizeBorder)
        edges |= Qt::RightEdge;
    if (pt.y() < s_nResizeBorder)
        edges |= Qt::TopEdge;
    else if (pt.y() >= height() - s_nResizeBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

void CLumarchDlg::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    if (pEvent->button() == Qt::LeftButton && ButtonAt(pt) < 0 && pt.y() >= 0 &&
        pt.y() < m_nCaptionHeight && !ResizeEdgesAt(pt))
    {
        // The caption band maximises the window and gives its size back.
        ClearHover();
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        return;
    }
    QDialog::mouseDoubleClickEvent(pEvent);
}

void CLumarchDlg::LoadCaptionImages()
{
    // Indexed by CaptionButton, so the entries must stay in the order of that enum.
    static const char* const s_pszStems[CAPTION_COUNT] = {"btn_sys_help", "btn_sys_mini",
                                                          "btn_sys_close"};
    for (int i = 0; i < CAPTION_COUNT; ++i)
    {
        const SkinStateSet names = SkinStateNames(QLatin1String(s_pszStems[i]));
        std::array<QImage, 4>& images = m_buttonImages[i];
        // The slots follow the argument order of SetDrawImage below: normal, pressed, disabled,
        // hover. The images stay in m_buttonImages because the buttons are handed pointers to
        // them.
        images[0] = LoadSkin(names.m_strNormal);
        images[1] = LoadSkin(names.m_strPressed);
        images[2] = LoadSkin(names.m_strDisabled);
        images[3] = LoadSkin(names.m_strHover);
        m_buttons[i]->SetDrawImage(OrNull(images[0]), OrNull(images[1]), OrNull(images[2]),
                                   OrNull(images[3]));
    }
}

// Builds the region from horizontal runs, one rectangle of height 1 for each. In a row whose
// pixels 0 to 2 are transparent and 3 to 7 opaque, x stops at 3, then at 8, and the run becomes
// (3, y, 5, 1).
QRegion CLumarchDlg::OpaqueRegion(const QImage& img)
{
    // In this format each pixel can be read as a QRgb, and images without an alpha channel come
    // out fully opaque.
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    std::vector<QRect> rects;
    for (int y = 0; y < argb.height(); ++y)
    {
        const auto* pRow = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto isOpaque = [](QRgb px)
        {
            // Magenta marks transparent places in images without alpha; green up to 16 still
            // counts as the key. Alpha below 128 is transparent too, as a region has no partial
            // coverage.
            const bool bKey = qRed(px) == 255 && qBlue(px) == 255 && qGreen(px) <= 16;
            return qAlpha(px) >= 128 && !bKey;
        };
        int x = 0;
        while (x < argb.width())
        {
            while (x < argb.width() && !isOpaque(pRow[x]))
                ++x;
            const int x0 = x;
            while (x < argb.width() && isOpaque(pRow[x]))
                ++x;
            // A row ending in transparent pixels leaves x equal to x0 at the right edge, and no
            // empty rectangle is added.
            if (x > x0)
                rects.emplace_back(x0, y, x - x0, 1);
        }
    }
    QRegion rgn;
    // setRects expects rectangles sorted by row, then by column, without overlap; the scan above
    // yields them in that order.
    rgn.setRects(rects.data(), static_cast<int>(rects.size()));
    return rgn;
}

QRegion CLumarchDlg::WindowRegion(const QImage& imgTop, const QImage& imgBottom, const QSize& sz,
                                  double dScaleX, double dScaleY)
{
    const int W = sz.width();
    const int H = sz.height();
    auto band = [&](const QImage& img, int& nHeight) -> QRegion
    {
        // The shape is in logical pixels, whatever the picture's density.
        const QSize szImage = SkinImageSize(img);
        nHeight = img.isNull() ? 0 : static_cast<int>(std::lround(szImage.height() * dScaleY));
        nHeight = qBound(0, nHeight, H);
        if (nHeight == 0)
            return {};
        if (img.devicePixelRatio() == 1.0 && img.width() == W && img.height() == nHeight)
            return OpaqueRegion(img);
        const QSize szDesigned(static_cast<int>(std::lround(szImage.width() * dScaleX)), nHeight);
        return OpaqueRegion(
            CSkinImageSet::Sliced(img, szDesigned, QSize(W, nHeight), SkinColumns(), BandRows()));
    };
    int nTop = 0;
    int nBottom = 0;
    QRegion rgn = band(imgTop, nTop);
    const QRegion rgnBottom = band(imgBottom, nBottom);
    nBottom = qMin(nBottom, H - nTop);
    rgn |= rgnBottom.translated(0, H - nBottom);
    if (H - nTop - nBottom > 0)
        rgn |= QRegion(0, nTop, W, H - nTop - nBottom);
    return rgn;
}

void CLumarchDlg::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    // At scale 1.0 the images are drawn pixel for pixel and need no smoothing.
    dc.setRenderHint(QPainter::SmoothPixmapTransform, g_dScaleX != 1.0 || g_dScaleY != 1.0);
    DrawBands(dc);
    for (const auto& pButton : m_buttons)
        pButton->Draw(dc, CSize(0, 0), CSize(0, 0));
    DrawCaptions(dc);
}

void CLumarchDlg::DrawBands(QPainter& dc)
{
    const int W = width();
    const int H = height();
    auto scaledHeight = [](const QImage& img) { return ScaledSize(img).height(); };
    auto band = [&](const QImage& img, int y)
    {
        CSkinImageSet::DrawSliced(dc, img, ScaledSize(img), QRect(0, y, W, scaledHeight(img)),
                                  SkinColumns(), BandRows());
    };
    if (const QImage* pMain = SkinImage(CSkinImageSet::BG_MAIN))
        CSkinImageSet::DrawSliced(dc, *pMain, ScaledSize(*pMain), QRect(0, 0, W, H), SkinColumns(),
                                  BackgroundRows());
    else
        dc.fillRect(rect(), QColor(240, 240, 240));
    int nTop = 0;
    if (const QImage* pTop = SkinImage(CSkinImageSet::BG_TOP))
    {
        nTop = scaledHeight(*pTop);
        band(*pTop, 0);
    }
    if (const QImage* pTop2 = SkinImage(CSkinImageSet::BG_TOP2))
        band(*pTop2, nTop);
    if (const QImage* pBottom = SkinImage(CSkinImageSet::BG_BOTTOM))
        band(*pBottom, H - scaledHeight(*pBottom));
    if (const QImage* pLogo = SkinImage(CSkinImageSet::LOGO))
    {
        const QSize sz = ScaledSize(*pLogo);
        dc.drawImage(
            QRect(QPoint(static_cast<int>(std::lround(12 * g_dScaleX)), (nTop - sz.height()) / 2),
                  sz),
            *pLogo);
    }
}

void CLumarchDlg::DrawCaptions(QPainter& dc)
{
    // CLumarchApp sets this font in InitInstance and clears it in ExitInstance; outside that span
    // no captions are drawn.
    if (!g_pPathFont)
        return;
    dc.save();
    dc.setRenderHint(QPainter::TextAntialiasing);
    dc.setFont(*g_pPathFont);
    dc.setPen(s_clrCaptionText);
    const int nFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // The placeholder controls supply the rectangles, so moving a placeholder moves its caption.
    dc.drawText(ControlRect(IDC_PLACEHOLDER_1), nFlags, os::LoadResString(IDS_PANE_LOCAL));
    dc.drawText(ControlRect(IDC_PLACEHOLDER_2), nFlags, os::LoadResString(IDS_PANE_DISC));
    dc.drawText(ControlRect(IDC_PLACEHOLDER_3), nFlags, os::LoadResString(IDS_CAPACITY));
    dc.restore();
}

int CLumarchDlg::ButtonAt(const QPoint& pt) const
{
    for (int i = 0; i < CAPTION_COUNT; ++i)
    {
        if (m_buttons[i]->GetRect().PtInRect(CPoint(pt.x(), pt.y())))
            return i;
    }
    return -1;
}

// Resets pressed buttons as well as hovered ones; a disabled button keeps its state.
void CLumarchDlg::ClearHover()
{
    for (const auto& pButton : m_buttons)
    {
        if (pButton->GetButtonState() != BUTTON_DISABLED)
            pButton->SetButtonState(BUTTON_NORMAL);
    }
}

void CLumarchDlg::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
    {
        QDialog::mousePressEvent(pEvent);
        return;
    }
    const QPoint pt = pEvent->position().toPoint();
    if (const Qt::Edges edges = ResizeEdgesAt(pt))
    {
        ClearHover();
        if (QWindow* pWindow = windowHandle())
            pWindow->startSystemResize(edges);
        return;
    }
    const int nButton = ButtonAt(pt);
    if (nButton >= 0)
    {
        if (m_buttons[nButton]->GetButtonState() != BUTTON_DISABLED)
            m_buttons[nButton]->SetButtonState(BUTTON_PRESSED);
        return;
    }
    if (pt.y() >= 0 && pt.y() < m_nCaptionHeight)
    {
        // The caption band moves the window once the pointer moves: handed to the window
        // manager at once, the second click of a double click would go to it.
        ClearHover();
        m_ptCaptionPress = pt;
        return;
    }
    QDialog::mousePressEvent(pEvent);
}

void CLumarchDlg::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    if (m_ptCaptionPress && (pEvent->buttons() & Qt::LeftButton) &&
        (pt - *m_ptCaptionPress).manhattanLength() >= QApplication::startDragDistance())
    {
        m_ptCaptionPress.reset();
        if (QWindow* pWindow = windowHandle())
            pWindow->startSystemMove();
        return;
    }
    if (!(pEvent->buttons() & Qt::LeftButton))
    {
        const Qt::Edges edges = ResizeEdgesAt(pt);
        const bool bLeftOrRight = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool bTopOrBottom = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (bLeftOrRight && bTopOrBottom)
            setCursor(edges == (Qt::LeftEdge | Qt::TopEdge) ||
                              edges == (Qt::RightEdge | Qt::BottomEdge)
                          ? Qt::SizeFDiagCursor
                          : Qt::SizeBDiagCursor);
        else if (bLeftOrRight)
            setCursor(Qt::SizeHorCursor);
        else if (bTopOrBottom)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
    }
    const int nButton = ButtonAt(pt);
    for (int i = 0; i < CAPTION_COUNT; ++i)
    {
        CRcButton& button = *m_buttons[i];
        if (button.GetButtonState() == BUTTON_DISABLED)
            continue;
        if (i != nButton)
            button.SetButtonState(BUTTON_NORMAL);
        else if (button.GetButtonState() != BUTTON_PRESSED)
            button.SetButtonState(BUTTON_HOVER);
    }
    QDialog::mouseMoveEvent(pEvent);
}

void CLumarchDlg::mouseReleaseEvent(QMouseEvent* pEvent)
{
    m_ptCaptionPress.reset();
    if (pEvent->button() != Qt::LeftButton)
    {
        QDialog::mouseReleaseEvent(pEvent);
        return;
    }
    const int nButton = ButtonAt(pEvent->position().toPoint());
    if (nButton < 0 || m_buttons[nButton]->GetButtonState() == BUTTON_DISABLED)
    {
        QDialog::mouseReleaseEvent(pEvent);
        return;
    }
    m_buttons[nButton]->SetButtonState(BUTTON_HOVER);
    OnCaptionButton(static_cast<CaptionButton>(nButton));
}

void CLumarchDlg::leaveEvent(QEvent* pEvent)
{
    ClearHover();
    QDialog::leaveEvent(pEvent);
}

// Closing and minimizing are posted, so they run through WindowProc after the mouse handler has
// returned. The help menu opens directly.
void CLumarchDlg::OnCaptionButton(CaptionButton nButton)
{
    switch (nButton)
    {
    case CAPTION_CLOSE:
        PostMessage(this, WM_CLOSE);
        break;
    case CAPTION_MINIMIZE:
        PostMessage(this, WM_SYSCOMMAND, SC_MINIMIZE);
        break;
    case CAPTION_HELP:
        PopUpHelpMenu();
        break;
    default:
        break;
    }
}

void CLumarchDlg::PopUpHelpMenu()
{
    CMenuEx menu(this);
    if (!menu.LoadMenuEx(IDR_MENU_HELP))
        return;
    const CRect rc = m_buttons[CAPTION_HELP]->GetRect();
    // The menu hangs from the button's lower left corner; TrackPopupMenu needs that point in
    // screen coordinates.
    const QPoint pt = mapToGlobal(QPoint(rc.left, rc.bottom));
    const UINT nCommand = menu.TrackPopupMenu(0, pt.x(), pt.y(), this);
    // The pointer may have moved off the button while the menu was open, so the hover look is
    // dropped here.
    ClearHover();
    // Zero means the menu was closed without a choice. The command is posted, so its dialog opens
    // after this method and its menu are gone.
    if (nCommand != 0)
        PostCommand(this, nCommand, 0);
}

LRESULT CLumarchDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // lResult counts only when DiscWindowProc returns true; otherwise the message goes on to the
    // switch.
    if (LRESULT lResult = 0; DiscWindowProc(message, wParam, lParam, &lResult))
        return lResult;
    switch (message)
    {
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_TIMER:
        // The timer keeps running in the other source modes and during the exit question, but the
        // look is skipped then.
        if (wParam == s_nFolderWatchTimer && m_pFolderWatch && !m_bClosing && m_nSourceMode == 0)
            m_pFolderWatch->Look();
        return 0;
    case WM_FILL_SOURCE:
        OnSourceCollected(wParam);
        return 0;
    case WM_SELECTION_CHANGED:
        OnSelectionChanged(reinterpret_cast<QObject*>(wParam));
        return 0;
    // Pane 0 is the source and pane 1 the disc, as in OnViewButton; wParam carries the view.
    case WM_SOURCE_VIEW:
    case WM_DEST_VIEW:
        OnSwitchView(message == WM_SOURCE_VIEW ? 0 : 1, static_cast<int>(wParam));
        return 0;
    case WM_PATHBAR_SHOW:
        OnPathBarShow(wParam != 0);
        return 0;
    case WM_PATHBAR_CHOSEN:
        OnPathBarChosen();
        return 0;
    case WM_PATHBAR_DROPDOWN:
        OnPathBarShow(false);
        m_pPathCombo->showPopup();
        return 0;
    case WM_REDRAW_TILE:
        OnRedrawTile(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_DROP_FROM_SOURCE:
        DropFromSource(static_cast<int>(wParam));
        return 0;
    // Both parameters are addresses, so the name and the indexes must still exist when the message
    // is handled.
    case WM_RENAME_DONE:
        OnRenameDone(*reinterpret_cast<const QString*>(wParam),
                     reinterpret_cast<const int*>(lParam));
        return 0;
    case WM_NOTIFY:
        OnListNotify(static_cast<UINT>(wParam), reinterpret_cast<const void*>(lParam));
        return 1;
    case WM_SYSCOMMAND:
        // Windows reserves the low four bits of a system command for itself; masking them turns
        // 0xF023 into 0xF020, for example.
        switch (wParam & 0xFFF0)
        {
        case SC_MINIMIZE:
            showMinimized();
            break;
        case SC_RESTORE:
            showNormal();
            break;
        case SC_CLOSE:
            OnClose();
            break;
        default:
            break;
        }
        return 0;
    default:
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
}

BOOL CLumarchDlg::OnCommand(UINT nID, UINT)
{
    if (OnDiscCommand(nID))
        return TRUE;
    if (nID >= ID_TIMELINE_YEAR_ROUTE_FIRST && nID <= ID_TIMELINE_YEAR_ROUTE_LAST)
    {
        OnTimelineYear(nID);
        return TRUE;
    }
    if (nID >= ID_TIMELINE_MONTH_ROUTE_FIRST && nID <= ID_TIMELINE_MONTH_ROUTE_LAST)
    {
        OnTimelineMonth(nID);
        return TRUE;
    }
    switch (nID)
    {
    case IDC_BURN:
        OnBurn();
        return TRUE;
    case IDC_SOURCE_OPEN:
        OnOpenTypedPath();
        return TRUE;
    case IDC_SOURCE_BACK:
    case IDC_SOURCE_FORWARD:
        OnSourceBack(nID == IDC_SOURCE_FORWARD);
        return TRUE;
    case IDC_DEST_BACK:
    case IDC_DEST_FORWARD:
        OnDestBack(nID == IDC_DEST_FORWARD);
        return TRUE;
    case IDC_SOURCE_UP:
        OnSourceUp();
        return TRUE;
    case IDC_DEST_UP:
        OnDestUp();
        return TRUE;
    case IDC_SOURCE_REFRESH:
    case ID_SOURCE_REFRESH:
        if (m_nSourceMode == 0)
            StartSourceFill(true);
        return TRUE;
    case IDC_SOURCE_EDIT:
        ShowEditMenu(1);
        return TRUE;
    case IDC_DEST_EDIT:
        ShowEditMenu(0);
        return TRUE;
    case IDC_SOURCE_VIEW:
        ShowViewMenu();
        return TRUE;
    case ID_VIEW_FOLDER:
        OnFolderView();
        return TRUE;
    case ID_VIEW_FILL_NEXT_DISC:
        OnFillNextDisc();
        return TRUE;
    case ID_VIEW_ALL_BACKUPS:
    case ID_VIEW_ON_FEWER_DISCS_FIRST:
    case ID_VIEW_ON_FEWER_DISCS_FIRST + 1:
    case ID_VIEW_ON_FEWER_DISCS_FIRST + 2:
        SetBackupFilter(nID == ID_VIEW_ALL_BACKUPS ? 0
                                                   : int(nID - ID_VIEW_ON_FEWER_DISCS_FIRST) + 1);
        return TRUE;
    case ID_TIMELINE_ALL_YEARS:
        if (!m_hTransferWorker.IsRunning())
        {
            m_bTimelineDeep = false;
            OnTimelineAll();
        }
        return TRUE;
    case ID_VIEW_TIMELINE_DEEP:
        if (!m_hTransferWorker.IsRunning())
            OnTimelineDeep();
        return TRUE;
    case IDC_SOURCE_THUMBNAILS:
    case IDC_SOURCE_REPORT:
        OnViewButton(0, nID == IDC_SOURCE_REPORT ? CListCtrlEx1::VIEW_REPORT
                                                 : CListCtrlEx1::VIEW_THUMBNAIL);
        return TRUE;
    case IDC_DEST_THUMBNAILS:
    case IDC_DEST_REPORT:
        OnViewButton(1, nID == IDC_DEST_REPORT ? CListCtrlEx1::VIEW_REPORT
                                               : CListCtrlEx1::VIEW_THUMBNAIL);
        return TRUE;
    case ID_EDIT_SELECT_ALL:
    case ID_EDIT_DESELECT_ALL:
        SetAllChecks(m_nActivePane, nID == ID_EDIT_SELECT_ALL);
        return TRUE;
    case ID_EDIT_REMOVE:
        OnRemove();
        return TRUE;
    case ID_EDIT_ERASE_DISC:
        OnEraseDisc();
        return TRUE;
    case IDC_NEW_ALBUM:
    case ID_ALBUM_NEW:
        OnNewAlbum();
        return TRUE;
    case ID_HELP_TOPICS:
        ShowHelpTopics();
        return TRUE;
    case ID_HELP_UPDATE_SETTINGS:
        ShowUpdateSettings();
        return TRUE;
    case ID_HELP_ABOUT:
        ShowAbout();
        return TRUE;
    default:
        return FALSE;
    }
}

void CLumarchDlg::ShowAbout()
{
    CAboutDlg dlg(this);
    dlg.DoModal();
}

void CLumarchDlg::ShowUpdateSettings()
{
    CUpdateSettingDlg dlg(OnlineRequest::Current(RequestLanguageCode(), SystemLanguageCode()),
                          this);
    dlg.DoModal();
}

void CLumarchDlg::ShowHelpTopics()
{
    // The application object passes on its own locale and program folder; without one, ShowHelp
    // falls back on its defaults.
    if (const CLumarchApp* pApp = CLumarchApp::GetApp())
        pApp->ShowHelp();
    else
        ShowHelp();
}

void CLumarchDlg::OnClose()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    m_pDisc->StopWorkers();
    const bool bWasFilling = IsSourceFilling();
    StopSourceFill();
    if (HasNewEntries(m_compilation.get()) &&
        CMsgDlg::ShowMessage(IDS_CONFIRM_EXIT, CMsgDlg::BUTTONS_OK_CANCEL, CMsgDlg::ICON_QUESTION,
                             this) != IDOK)
    {
        m_bClosing = false;
        if (bWasFilling)
            StartSourceFill(true);
        return;
    }
    if (m_pFolderWatch)
        m_pFolderWatch->Stop();
    KillTimer(this, s_nFolderWatchTimer);
    // A confirmed exit gives the new entries up.
    ClearCompilationSave(CompilationSavePath());
    SavePlacement();
    done(IDCANCEL);
}

// QDialog's own handler would reject the dialog on Escape and click a default button on Enter, so
// these keys must not reach it.
void CLumarchDlg::keyPressEvent(QKeyEvent* pEvent)
{
    switch (pEvent->key())
    {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Neither ends the main window.
        pEvent->accept();
        return;
    case Qt::Key_F1:
        ShowHelpTopics();
        pEvent->accept();
        return;
    default:
        QDialog::keyPressEvent(pEvent);
    }
}

void CLumarchDlg::closeEvent(QCloseEvent* pEvent)
{
    // The window manager's close goes the way of WM_CLOSE.
    pEvent->ignore();
    // The event was ignored so that Qt leaves the window open; OnClose decides, and hides it
    // through done() if the exit goes ahead.
    OnClose();
}
