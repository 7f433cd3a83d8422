// The main window's controls: the template's table in dialog units, their creation, images and
// tooltips.

#include "CLumarchDlg.h"

#include "CaptionAccessible.h"
#include "MainWindowLayout.h"

#include "controls/CComboBoxEx.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CPathNavBar.h"
#include "controls/CPngButton.h"
#include "controls/CPngButtonIconOnly.h"
#include "controls/CPngButtonSwitch.h"
#include "controls/LoadingDlg.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "framework/DialogUnits.h"
#include "framework/WindowMessages.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QAccessible>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <mutex>

namespace
{

struct CONTROL_TEMPLATE
{
    UINT nId;
    CRect rcDlu;
    // The share of the window's growth each edge follows (see MainWindowLayout).
    EDGE_SHARES shares;
};

// Which edges a control follows as the window grows: the panes share the width, the source pane
// the left half and the destination pane the right half; the lists take the height, the bottom
// band keeps to the bottom.
constexpr EDGE_SHARES s_leftPane{0.0, 0.0, 0.5, 0.0};     // stretches with the source pane
constexpr EDGE_SHARES s_leftPaneEnd{0.5, 0.0, 0.5, 0.0};  // at the source pane's right
constexpr EDGE_SHARES s_rightPane{0.5, 0.0, 1.0, 0.0};    // stretches with the destination pane
constexpr EDGE_SHARES s_rightPaneEnd{1.0, 0.0, 1.0, 0.0}; // at the window's right
constexpr EDGE_SHARES s_leftList{0.0, 0.0, 0.5, 1.0};
constexpr EDGE_SHARES s_rightList{0.5, 0.0, 1.0, 1.0};
constexpr EDGE_SHARES s_bottomLeft{0.0, 1.0, 0.0, 1.0};
constexpr EDGE_SHARES s_bottomRight{1.0, 1.0, 1.0, 1.0};

// Template 102. Each pane has a tool row beside its caption and a navigation row above its list.
constexpr CONTROL_TEMPLATE s_controls[] = {
    {IDC_SOURCE_LIST, {8, 76, 289, 323}, s_leftList},
    {IDC_DEST_LIST, {309, 76, 590, 323}, s_rightList},
    // Source tool row: view menu, Edit menu, the two view switches.
    {IDC_SOURCE_VIEW, {134, 25, 219, 41}, s_leftPaneEnd},
    {IDC_SOURCE_EDIT, {222, 25, 249, 41}, s_leftPaneEnd},
    {IDC_SOURCE_THUMBNAILS, {251, 25, 270, 40}, s_leftPaneEnd},
    {IDC_SOURCE_REPORT, {270, 25, 289, 40}, s_leftPaneEnd},
    // Source navigation row: Back, Forward, Up, Refresh, the path combo (and the hidden Open).
    {IDC_SOURCE_BACK, {8, 53, 28, 69}, {}},
    {IDC_SOURCE_FORWARD, {29, 53, 49, 69}, {}},
    {IDC_SOURCE_UP, {51, 53, 70, 69}, {}},
    {IDC_SOURCE_REFRESH, {71, 53, 90, 69}, {}},
    {IDC_SOURCE_PATH, {92, 54, 289, 69}, s_leftPane},
    {IDC_SOURCE_OPEN, {92, 54, 112, 69}, {}},
    // The arrow between the panes, half-way down the lists.
    {IDC_ADD_TO_ALBUM, {290, 180, 309, 219}, {0.5, 0.5, 0.5, 0.5}},
    // Destination tool row: Edit menu, new album, the two view switches.
    {IDC_DEST_EDIT, {502, 25, 529, 41}, s_rightPaneEnd},
    {IDC_NEW_ALBUM, {531, 25, 551, 41}, s_rightPaneEnd},
    {IDC_DEST_THUMBNAILS, {552, 25, 571, 40}, s_rightPaneEnd},
    {IDC_DEST_REPORT, {571, 25, 590, 40}, s_rightPaneEnd},
    // Destination navigation row: Back, Forward, Up, the writers, the disc menu, Eject.
    {IDC_DEST_BACK, {309, 53, 329, 69}, s_leftPaneEnd},
    {IDC_DEST_FORWARD, {330, 53, 350, 69}, s_leftPaneEnd},
    {IDC_DEST_UP, {352, 53, 371, 69}, s_leftPaneEnd},
    {IDC_WRITER_LIST, {373, 54, 540, 69}, s_rightPane},
    {IDC_DISC_MENU, {542, 53, 569, 69}, s_rightPaneEnd},
    {IDC_EJECT, {570, 53, 590, 69}, s_rightPaneEnd},
    // Bottom band: capacity bar and text, Burn. The bar spans the source pane's width.
    {IDC_CAPACITY_BAR, {67, 340, 280, 350}, {0.0, 1.0, 0.5, 1.0}},
    {IDC_CAPACITY_TEXT, {286, 338, 480, 352}, {0.5, 1.0, 0.5, 1.0}},
    {IDC_BURN, {513, 333, 588, 354}, s_bottomRight},
    // Placeholders, hidden: where the painted pieces go. The three captions ("Local", "Disc",
    // "Capacity") are drawn in the first three; the others mark the bands and the pane frames.
    {IDC_PLACEHOLDER_1, {11, 27, 130, 39}, {}},
    {IDC_PLACEHOLDER_2, {311, 27, 498, 39}, s_rightPane},
    {IDC_PLACEHOLDER_3, {11, 331, 64, 358}, s_bottomLeft},
    {IDC_PLACEHOLDER_4, {0, 0, 600, 22}, {0.0, 0.0, 1.0, 0.0}},
    {IDC_PLACEHOLDER_5, {0, 22, 600, 47}, {0.0, 0.0, 1.0, 0.0}},
    {IDC_PLACEHOLDER_6, {0, 329, 600, 363}, {0.0, 1.0, 1.0, 1.0}},
    {IDC_PLACEHOLDER_7, {7, 75, 290, 324}, s_leftList},
    {IDC_PLACEHOLDER_8, {308, 75, 591, 324}, s_rightList},
    {IDC_PLACEHOLDER_9, {290, 76, 309, 323}, {0.5, 0.0, 0.5, 1.0}},
};

QString Skin(const QString& strName)
{
    return strName.isEmpty() ? QString() : SkinPath(strName);
}

void SetStateImages(CPngButton* pButton, const char* pszStem)
{
    const SkinStateSet set = SkinStateNames(QLatin1String(pszStem));
    pButton->SetImages(Skin(set.m_strNormal), Skin(set.m_strHover), Skin(set.m_strPressed),
                       Skin(set.m_strDisabled), Skin(set.m_strFocus));
}

void SetIconImages(CPngButtonIconOnly* pButton, const char* pszIcon)
{
    const SkinStateSet frame = SkinStateNames(QStringLiteral("Btn"));
    const SkinStateSet icon = SkinStateNames(QLatin1String(pszIcon));
    pButton->SetImages(Skin(icon.m_strNormal), Skin(frame.m_strNormal), Skin(frame.m_strHover),
                       Skin(frame.m_strPressed), Skin(frame.m_strDisabled), Skin(frame.m_strFocus),
                       Skin(icon.m_strDisabled));
}

void SetSwitchImages(CPngButtonSwitch* pButton, const char* pszOff, const char* pszOn)
{
    const SkinStateSet off = SkinStateNames(QLatin1String(pszOff));
    const SkinStateSet on = SkinStateNames(QLatin1String(pszOn));
    pButton->SetImages(Skin(off.m_strNormal), Skin(off.m_strHover), Skin(off.m_strPressed),
                       Skin(off.m_strFocus), Skin(on.m_strNormal), Skin(on.m_strHover),
                       Skin(on.m_strPressed), Skin(on.m_strFocus));
}

// Reports the focus entering and leaving a widget. The editable combo keeps the focus itself
// and hands focus events to its edit field directly, so the combo is the one to watch; the
// focus going to its own drop-down list is no leave.
class FocusRelay : public QObject
{
public:
    FocusRelay(QWidget* pWatched, std::function<void(bool bIn)> fnFocus)
        : QObject(pWatched), m_fnFocus(std::move(fnFocus))
    {
        pWatched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::FocusIn)
            m_fnFocus(true);
        else if (pEvent->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent*>(pEvent)->reason() != Qt::PopupFocusReason)
            m_fnFocus(false);
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    std::function<void(bool)> m_fnFocus;
};

// The main window answers a screen reader with its own interface.
QAccessibleInterface* MainWindowFactory(const QString& /*strClass*/, QObject* pObject)
{
    auto* pDlg = dynamic_cast<CLumarchDlg*>(pObject);
    return pDlg ? pDlg->MakeAccessible() : nullptr;
}

// "Back (Local)": a control's name with its pane.
QString InPane(const QString& strName, UINT nPane)
{
    QString strText = os::LoadResString(IDS_ACC_IN_PANE);
    const qsizetype nFirst = strText.indexOf(QLatin1String("%s"));
    if (nFirst < 0)
        return strName;
    strText.replace(nFirst, 2, strName);
    const qsizetype nSecond = strText.indexOf(QLatin1String("%s"), nFirst + strName.size());
    if (nSecond >= 0)
        strText.replace(nSecond, 2, os::LoadResString(nPane));
    return strText;
}

} // namespace

CRect CLumarchDlg::ControlRectDlu(UINT nId)
{
    for (const CONTROL_TEMPLATE& control : s_controls)
    {
        if (control.nId == nId)
            return control.rcDlu;
    }
    return {};
}

QRect CLumarchDlg::ControlRect(UINT nId) const
{
    if (const QWidget* pControl = GetDlgItem(nId))
        return pControl->geometry();
    return MapDialogRect(ControlRectDlu(nId), g_dScaleX, g_dScaleY).ToQRect();
}

QWidget* CLumarchDlg::GetDlgItem(UINT nId) const
{
    const auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

void CLumarchDlg::CreateControls()
{
    auto add = [this](UINT nId, QWidget* pWidget)
    {
        pWidget->setObjectName(QStringLiteral("ctrl_%1").arg(nId));
        m_controls[nId] = pWidget;
        return pWidget;
    };
    m_pSourceList = new CListCtrlEx1(0, this);
    m_pSourceList->SetDlgCtrlID(IDC_SOURCE_LIST);
    add(IDC_SOURCE_LIST, m_pSourceList);
    m_pDestList = new CListCtrlEx1(1, this);
    m_pDestList->SetDlgCtrlID(IDC_DEST_LIST);
    add(IDC_DEST_LIST, m_pDestList);

    for (UINT nId : {IDC_SOURCE_BACK, IDC_SOURCE_FORWARD, IDC_SOURCE_EDIT, IDC_SOURCE_VIEW,
                     IDC_ADD_TO_ALBUM, IDC_DEST_BACK, IDC_DEST_FORWARD, IDC_DEST_EDIT,
                     IDC_NEW_ALBUM, IDC_DISC_MENU, IDC_EJECT, IDC_BURN})
        add(nId, new CPngButton(this));
    for (UINT nId : {IDC_SOURCE_REFRESH, IDC_SOURCE_UP, IDC_DEST_UP})
        add(nId, new CPngButtonIconOnly(this));
    add(IDC_SOURCE_THUMBNAILS, new CPngButtonSwitch(TRUE, this));
    add(IDC_SOURCE_REPORT, new CPngButtonSwitch(FALSE, this));
    add(IDC_DEST_THUMBNAILS, new CPngButtonSwitch(TRUE, this));
    add(IDC_DEST_REPORT, new CPngButtonSwitch(FALSE, this));

    m_pPathCombo = new QComboBox(this);
    m_pPathCombo->setEditable(true);
    m_pPathCombo->setInsertPolicy(QComboBox::NoInsert);
    // A typed path stays as typed: no completion from the visited places.
    m_pPathCombo->setCompleter(nullptr);
    m_pPathCombo->setFont(g_fontText());
    add(IDC_SOURCE_PATH, m_pPathCombo);
    // "Open" is only ever posted; the button itself stays hidden and disabled.
    auto* pOpen = new QWidget(this);
    pOpen->hide();
    pOpen->setEnabled(false);
    add(IDC_SOURCE_OPEN, pOpen);
    m_pPathBar = new CPathNavBar(this);
    m_pPathBar->setObjectName(QStringLiteral("pathbar"));
    {
        // Whether the open folder has subfolders is learnt by the source fill's worker: asking
        // here would list a big folder on the window thread.
        PathBarEnv env = m_pPathBar->GetEnv();
        env.hasSubFolders = [this](const QString& strPath)
        { return strPath.isEmpty() || strPath != m_strSubfoldersPath || m_bSubfolders; };
        m_pPathBar->SetEnv(std::move(env));
    }

    m_pWriterCombo = new CComboBoxEx(this);
    m_pWriterCombo->setFont(g_fontText());
    add(IDC_WRITER_LIST, m_pWriterCombo);
    for (UINT nId = IDC_PLACEHOLDER_1; nId <= IDC_PLACEHOLDER_9; ++nId)
        add(nId, new QLabel(this))->hide();
    m_pCapacityText = new QLabel(this);
    m_pCapacityText->setFont(g_fontText());
    add(IDC_CAPACITY_TEXT, m_pCapacityText);

    for (const auto& [nId, pWidget] : m_controls)
    {
        pWidget->installEventFilter(this);
        if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
        {
            const UINT nCommand = nId;
            QObject::connect(pButton, &QAbstractButton::clicked, this,
                             [this, nCommand] { PostCommand(this, nCommand); });
        }
    }
    QObject::connect(m_pPathCombo, qOverload<int>(&QComboBox::activated), this,
                     [this](int nIndex) { OnPathComboChosen(nIndex); });
    m_pPathCombo->lineEdit()->installEventFilter(this);
    new FocusRelay(m_pPathCombo, [this](bool bIn) { OnComboEditFocus(bIn); });
    m_pSourceList->installEventFilter(this);
    m_pDestList->installEventFilter(this);
    m_pSourceList->viewport()->installEventFilter(this);
    m_pDestList->viewport()->installEventFilter(this);
    SetTabOrder();
}

void CLumarchDlg::SetTabOrder()
{
    // Left to right, pane by pane; in a pane its tool row, its navigation row, then its list.
    static constexpr UINT s_order[] = {
        IDC_SOURCE_VIEW,
        IDC_SOURCE_EDIT,
        IDC_SOURCE_THUMBNAILS,
        IDC_SOURCE_REPORT,
        IDC_SOURCE_BACK,
        IDC_SOURCE_FORWARD,
        IDC_SOURCE_UP,
        IDC_SOURCE_REFRESH,
        IDC_SOURCE_PATH,
        IDC_SOURCE_LIST,
        IDC_ADD_TO_ALBUM,
        IDC_DEST_EDIT,
        IDC_NEW_ALBUM,
        IDC_DEST_THUMBNAILS,
        IDC_DEST_REPORT,
        IDC_DEST_BACK,
        IDC_DEST_FORWARD,
        IDC_DEST_UP,
        IDC_WRITER_LIST,
        IDC_DISC_MENU,
        IDC_EJECT,
        IDC_DEST_LIST,
        IDC_BURN,
    };
    QWidget* pPrevious = nullptr;
    for (const UINT nId : s_order)
    {
        QWidget* pWidget = GetDlgItem(nId);
        if (!pWidget)
            continue;
        if (pPrevious)
            QWidget::setTabOrder(pPrevious, pWidget);
        pPrevious = pWidget;
    }
}

void CLumarchDlg::PlaceControls()
{
    LayOutControls();
    m_pPathBar->raise();
    m_pPathCombo->hide();
}

void CLumarchDlg::LayOutControls()
{
    const QSize szDesigned = DesignedSize();
    for (const CONTROL_TEMPLATE& control : s_controls)
    {
        if (QWidget* pWidget = GetDlgItem(control.nId))
            pWidget->setGeometry(MainWindowLayout::Place(
                MapDialogRect(control.rcDlu, g_dScaleX, g_dScaleY).ToQRect(), control.shares,
                szDesigned, size()));
    }
    // The path bar lies over the combo.
    m_pPathBar->setGeometry(m_pPathCombo->geometry());
}

void CLumarchDlg::LoadButtonImages()
{
    auto png = [this](UINT nId) { return static_cast<CPngButton*>(GetDlgItem(nId)); };
    SetStateImages(png(IDC_SOURCE_BACK), "btn_nav_back");
    SetStateImages(png(IDC_DEST_BACK), "btn_nav_back");
    SetStateImages(png(IDC_SOURCE_FORWARD), "btn_nav_next");
    SetStateImages(png(IDC_DEST_FORWARD), "btn_nav_next");
    SetStateImages(png(IDC_SOURCE_EDIT), "btn_tool_menu");
    SetStateImages(png(IDC_DEST_EDIT), "btn_tool_menu");
    SetStateImages(png(IDC_SOURCE_VIEW), "view_bg");
    SetStateImages(png(IDC_ADD_TO_ALBUM), "btn_choose");
    SetStateImages(png(IDC_NEW_ALBUM), "btn_tool_add_folder");
    SetStateImages(png(IDC_EJECT), "btn_eject");
    SetStateImages(png(IDC_DISC_MENU), "btn_disc_menu");
    SetStateImages(png(IDC_BURN), "btn_burn");
    png(IDC_SOURCE_VIEW)->SetTextFont(g_strUiFace(), 9);
    png(IDC_BURN)->SetTextFont(g_strUiFace(), 11);
    png(IDC_BURN)->setText(os::LoadResString(IDS_TIP_BURN));
    // The captions keep off the artwork: the disc at the left of Burn, the arrow at the right
    // of the view menu.
    png(IDC_BURN)->m_rcTextMargin = CRect(26, 0, 0, 0);
    png(IDC_SOURCE_VIEW)->m_rcTextMargin = CRect(0, 0, -18, 0);
    SetViewCaption(os::LoadResString(IDS_FOLDER_VIEW));

    auto icon = [this](UINT nId) { return static_cast<CPngButtonIconOnly*>(GetDlgItem(nId)); };
    SetIconImages(icon(IDC_SOURCE_REFRESH), "Icon_Refresh");
    SetIconImages(icon(IDC_SOURCE_UP), "Icon_Upward");
    SetIconImages(icon(IDC_DEST_UP), "Icon_Upward");

    auto sw = [this](UINT nId) { return static_cast<CPngButtonSwitch*>(GetDlgItem(nId)); };
    for (UINT nId : {IDC_SOURCE_THUMBNAILS, IDC_DEST_THUMBNAILS})
        SetSwitchImages(sw(nId), "btn_tool_view_thumb_off", "btn_tool_view_thumb_on");
    for (UINT nId : {IDC_SOURCE_REPORT, IDC_DEST_REPORT})
        SetSwitchImages(sw(nId), "btn_tool_view_list_off", "btn_tool_view_list_on");
}

void CLumarchDlg::SetToolTips()
{
    static const std::pair<UINT, UINT> s_tips[] = {
        {IDC_SOURCE_BACK, IDS_TIP_BACK},
        {IDC_SOURCE_FORWARD, IDS_TIP_FORWARD},
        {IDC_DEST_BACK, IDS_TIP_BACK},
        {IDC_DEST_FORWARD, IDS_TIP_FORWARD},
        {IDC_SOURCE_REFRESH, IDS_TIP_REFRESH},
        {IDC_SOURCE_EDIT, IDS_TIP_SELECT},
        {IDC_DEST_EDIT, IDS_TIP_SELECT},
        {IDC_SOURCE_THUMBNAILS, IDS_TIP_THUMBNAIL_VIEW},
        {IDC_DEST_THUMBNAILS, IDS_TIP_THUMBNAIL_VIEW},
        {IDC_SOURCE_REPORT, IDS_TIP_LIST_VIEW},
        {IDC_DEST_REPORT, IDS_TIP_LIST_VIEW},
        {IDC_ADD_TO_ALBUM, IDS_TIP_ADD_TO_ALBUM},
        {IDC_NEW_ALBUM, IDS_NEW_ALBUM},
        {IDC_DISC_MENU, IDS_TIP_DISC_MENU},
        {IDC_EJECT, IDS_TIP_EJECT},
        {IDC_BURN, IDS_TIP_BURN},
    };
    for (const auto& [nId, nTip] : s_tips)
    {
        if (QWidget* pWidget = GetDlgItem(nId))
            pWidget->setToolTip(os::LoadResString(nTip));
    }
    NameControls();
}

void CLumarchDlg::NameControls()
{
    static const std::pair<UINT, UINT> s_names[] = {
        {IDC_SOURCE_BACK, IDS_TIP_BACK},
        {IDC_SOURCE_FORWARD, IDS_TIP_FORWARD},
        {IDC_SOURCE_UP, IDS_ACC_UP},
        {IDC_SOURCE_REFRESH, IDS_TIP_REFRESH},
        {IDC_SOURCE_EDIT, IDS_TIP_SELECT},
        {IDC_SOURCE_THUMBNAILS, IDS_TIP_THUMBNAIL_VIEW},
        {IDC_SOURCE_REPORT, IDS_TIP_LIST_VIEW},
        {IDC_SOURCE_PATH, IDS_ACC_LOCATION},
        {IDC_DEST_BACK, IDS_TIP_BACK},
        {IDC_DEST_FORWARD, IDS_TIP_FORWARD},
        {IDC_DEST_UP, IDS_ACC_UP},
        {IDC_DEST_EDIT, IDS_TIP_SELECT},
        {IDC_DEST_THUMBNAILS, IDS_TIP_THUMBNAIL_VIEW},
        {IDC_DEST_REPORT, IDS_TIP_LIST_VIEW},
        {IDC_NEW_ALBUM, IDS_ACC_NEW_FOLDER},
        {IDC_WRITER_LIST, IDS_ACC_WRITER},
        {IDC_DISC_MENU, IDS_TIP_DISC_MENU},
        {IDC_EJECT, IDS_TIP_EJECT},
    };
    for (const auto& [nId, nName] : s_names)
    {
        if (QWidget* pWidget = GetDlgItem(nId))
        {
            // The panes meet at 300 dialog units.
            const UINT nPane = ControlRectDlu(nId).left < 300 ? IDS_PANE_LOCAL : IDS_PANE_DISC;
            pWidget->setAccessibleName(InPane(os::LoadResString(nName), nPane));
        }
    }
    m_pSourceList->setAccessibleName(os::LoadResString(IDS_PANE_LOCAL));
    m_pDestList->setAccessibleName(os::LoadResString(IDS_PANE_DISC));
    m_pPathBar->setAccessibleName(InPane(os::LoadResString(IDS_ACC_LOCATION), IDS_PANE_LOCAL));
    if (QWidget* pAdd = GetDlgItem(IDC_ADD_TO_ALBUM))
        pAdd->setAccessibleName(
            os::LoadResString(IDS_ACC_ADD_TO)
                .replace(QLatin1String("%s"), os::LoadResString(IDS_PANE_DISC)));
    if (QWidget* pBurn = GetDlgItem(IDC_BURN))
        pBurn->setAccessibleName(os::LoadResString(IDS_TIP_BURN));
    if (auto* pView = static_cast<CPngButton*>(GetDlgItem(IDC_SOURCE_VIEW)))
        pView->setAccessibleName(InPane(pView->text(), IDS_PANE_LOCAL));

    CCaptionAccessible::InstallForSkinDialogs(os::LoadResString(IDS_ACC_CLOSE));
    static std::once_flag s_once;
    std::call_once(s_once, [] { QAccessible::installFactory(&MainWindowFactory); });
}

QAccessibleInterface* CLumarchDlg::MakeAccessible()
{
    std::vector<CAPTION_PIECE> pieces;
    // The captions painted over the panes and the capacity band.
    for (const auto& [nPlace, nText] :
         {std::pair{IDC_PLACEHOLDER_1, IDS_PANE_LOCAL}, std::pair{IDC_PLACEHOLDER_2, IDS_PANE_DISC},
          std::pair{IDC_PLACEHOLDER_3, IDS_CAPACITY}})
    {
        CAPTION_PIECE caption;
        caption.nRole = QAccessible::StaticText;
        caption.fnName = [nText = nText] { return os::LoadResString(nText); };
        caption.fnRect = [this, nPlace = nPlace] { return ControlRect(nPlace); };
        pieces.push_back(std::move(caption));
    }
    for (const auto& [nButton, nName] :
         {std::pair{CAPTION_HELP, IDS_ACC_HELP}, std::pair{CAPTION_MINIMIZE, IDS_ACC_MINIMIZE},
          std::pair{CAPTION_CLOSE, IDS_ACC_CLOSE}})
    {
        CAPTION_PIECE button;
        button.fnName = [nName = nName] { return os::LoadResString(nName); };
        button.fnRect = [this, nButton = nButton]
        { return m_buttons[nButton]->GetRect().ToQRect(); };
        button.fnEnabled = [this, nButton = nButton]
        { return m_buttons[nButton]->GetButtonState() != BUTTON_DISABLED; };
        button.fnPress = [this, nButton = nButton]
        {
            QMetaObject::invokeMethod(
                this, [this, nButton] { OnCaptionButton(nButton); }, Qt::QueuedConnection);
        };
        pieces.push_back(std::move(button));
    }
    // The placeholders only mark where the painted pieces go.
    auto fnLeaveOut = [this](const QWidget* pChild)
    {
        for (UINT nId = IDC_PLACEHOLDER_1; nId <= IDC_PLACEHOLDER_9; ++nId)
            if (GetDlgItem(nId) == pChild)
                return true;
        return false;
    };
    return new CCaptionAccessible(this, QAccessible::Window, std::move(pieces), fnLeaveOut);
}

void CLumarchDlg::SetViewCaption(const QString& strCaption)
{
    if (auto* pView = static_cast<CPngButton*>(GetDlgItem(IDC_SOURCE_VIEW)))
    {
        pView->setText(strCaption);
        pView->setAccessibleName(InPane(strCaption, IDS_PANE_LOCAL));
        pView->update();
    }
}
