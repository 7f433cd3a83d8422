/*
 * Turns a path into a row of clickable segments and reports what the user picks. SetPath rebuilds
 * the components and segments together; the mouse handlers change segment states, and paintEvent
 * draws whatever states it finds. A pick, by click or from a menu, is stored in
 * g_strPathBarChoice() before WM_PATHBAR_CHOSEN is posted, so the parent can read it when the
 * message arrives. ShowSegmentMenu does not return while its menu is open; m_bMenuOpen and
 * m_bSwitchMenu carry the move from one segment's menu to the next between it, eventFilter and
 * mouseMoveEvent.
 */
#include "CPathNavBar.h"

#include "CMenuEx.h"
#include "ProgramValues.h"
#include "framework/GdiFont.h"
#include "framework/WindowMessages.h"
#include "media/MediaScan.h"
#include "os/Drives.h"
#include "os/Folders.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// The string is created on first use and shared by all bars, so a second choice made before the
// parent reads the first one replaces it.
QString& g_strPathBarChoice()
{
    static QString s_strChoice;
    return s_strChoice;
}

namespace
{
// The measure function keeps the bare widget pointer, so the result must not be called after that
// bar is gone. It reads the font at each call, so a changed font counts from the next layout on.
PathBarEnv SystemEnv(const QWidget* pBar)
{
    PathBarEnv env;
    env.measure = [pBar](const QString& strText)
    { return QFontMetrics(pBar->font()).horizontalAdvance(strText); };
    env.driveRootOf = [](const QString& strPath)
    { return os::CDrives::System().GetDriveRoot(strPath); };
    env.driveName = [](const QString& strDrive) { return GetDriveDisplayName(strDrive); };
    env.hasSubFolders = [](const QString& strPath) { return HasSubFolders(strPath); };
    env.strComputer = os::LoadResString(IDS_COMPUTER);
    env.strDesktopName = os::LoadResString(IDS_DESKTOP);
    env.strMyComputer = os::LoadResString(IDS_MY_COMPUTER);
    return env;
}

// The two-tone looks of a segment part.
struct Look
{
    QRgb upper, lower, outer;
};
constexpr Look kBlue{0xFFE4F4FD, 0xFFABDCF7, 0xFF3C7FB1};
constexpr Look kPressed{0xFFC2E4F6, 0xFF98D0ED, 0xFF2C628B};
constexpr Look kGrey{0xFFF1F1F1, 0xFFD0D0D0, 0xFF8E8F8F};

// Fills the upper and lower halves, then draws the outer border and an inner frame. With bClosed
// false the right edge is left out, so the part drawn next to it supplies the dividing line.
void DrawLook(QPainter& dc, const QRect& rc, const Look& look, bool bClosed, bool bPressedLook)
{
    if (rc.width() <= 0)
        return;
    // An odd height gives the extra row to the lower half: 23 rows split into 11 and 12.
    const int nHalf = rc.height() / 2;
    dc.fillRect(QRect(rc.left(), rc.top(), rc.width(), nHalf), QColor::fromRgba(look.upper));
    dc.fillRect(QRect(rc.left(), rc.top() + nHalf, rc.width(), rc.height() - nHalf),
                QColor::fromRgba(look.lower));
    // r and b lie one past the last column and row, hence the - 1 in the outer lines and the - 2
    // in the inner ones.
    const int l = rc.left(), t = rc.top(), r = rc.left() + rc.width(), b = rc.top() + rc.height();
    dc.setPen(QColor::fromRgba(look.outer));
    dc.drawLine(l, t, l, b - 1);
    dc.drawLine(l, t, r - 1, t);
    dc.drawLine(l, b - 1, r - 1, b - 1);
    if (bClosed)
        dc.drawLine(r - 1, t, r - 1, b - 1);
    // The pressed look darkens two lines along the top and left only, and returns before the light
    // inner frame would cover them.
    if (bPressedLook)
    {
        dc.setPen(QColor::fromRgba(0xB46E8D9F));
        dc.drawLine(l + 1, t + 1, l + 1, b - 2);
        dc.drawLine(l + 1, t + 1, r - 2, t + 1);
        dc.setPen(QColor::fromRgba(0xB4A6C7D9));
        dc.drawLine(l + 2, t + 2, l + 2, b - 2);
        dc.drawLine(l + 2, t + 2, r - 2, t + 2);
        return;
    }
    dc.setPen(QColor::fromRgba(0xB4FFFFFF));
    const int nInnerRight = bClosed ? r - 2 : r - 1;
    dc.drawLine(l + 1, t + 1, l + 1, b - 2);
    dc.drawLine(l + 1, t + 1, nInnerRight, t + 1);
    dc.drawLine(l + 1, b - 2, nInnerRight, b - 2);
    if (bClosed)
        dc.drawLine(nInnerRight, t + 1, nInnerRight, b - 2);
}

// Leaves the painter without a pen and with a black brush, so whatever draws lines or text
// afterwards has to set its own pen.
void FillTriangle(QPainter& dc, const QPolygon& points)
{
    dc.setPen(Qt::NoPen);
    dc.setBrush(Qt::black);
    dc.drawPolygon(points);
}
} // namespace

CPathNavBar::CPathNavBar(QWidget* pParent) : QWidget(pParent)
{
    // Qt does not erase the background for this widget, so paintEvent has to cover every pixel;
    // its full-size buffer does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would arrive only while a button is held and no segment would
    // turn hot.
    setMouseTracking(true);
    setFont(g_pPathFont ? *g_pPathFont : CreatePixelFont(QStringLiteral("Segoe UI"), 14));
    // Template 159: 220 x 15 dialog units.
    resize(330, 24);
    m_env = SystemEnv(this);
}

CPathNavBar::~CPathNavBar() = default;

// Replaces the queries only. The segments on screen keep their old layout until the next SetPath
// or resize.
void CPathNavBar::SetEnv(PathBarEnv env)
{
    m_env = std::move(env);
}

// The comparison is exact, so a root spelled differently, in case for example, is not recognised.
// It asks the system's drives directly and not m_env.
BOOL CPathNavBar::IsDriveRoot(const QString& strPath)
{
    return !strPath.isEmpty() && os::CDrives::System().GetDriveRoot(strPath) == strPath;
}

QString CPathNavBar::GetComponentPath(int k) const
{
    return ComponentPath(m_components, k, m_env);
}

// An empty m_strPath stands for the computer level, and both computer names are mapped to it
// regardless of case. The components must be split before the layout, which is built from them and
// the current width.
void CPathNavBar::SetPath(const QString& strPath)
{
    m_bMenuOpen = 0;
    m_bSwitchMenu = 0;
    m_strPath = strPath;
    if ((!m_env.strComputer.isEmpty() &&
         strPath.compare(m_env.strComputer, Qt::CaseInsensitive) == 0) ||
        (!m_env.strMyComputer.isEmpty() &&
         strPath.compare(m_env.strMyComputer, Qt::CaseInsensitive) == 0))
        m_strPath.clear();
    m_components = SplitComponents(m_strPath, m_env);
    // Without a query the path is taken to have subfolders.
    const bool bHasSub = m_env.hasSubFolders ? m_env.hasSubFolders(m_strPath) : true;
    m_segments = LayoutSegments(m_components, width(), bHasSub, m_env);
    // The layout is given only the width, so the height is filled in here.
    for (PathSegment& seg : m_segments)
        seg.rect.setHeight(height());
    update();
    // From now on a resize may lay the bar out again; before the first SetPath there is nothing to
    // lay out.
    m_bLaidOut = 1;
}

// The leading :: reaches the free function, which the member of the same name would otherwise
// hide.
int CPathNavBar::HitTestComponent(const QPoint& pt) const
{
    return ::HitTestComponent(m_segments, pt);
}

std::vector<PathMenuEntry> CPathNavBar::BuildMenuEntries(int nComponent) const
{
    QStringList drives;
    if (nComponent == 0)
        for (const os::DriveInfo& drive : os::CDrives::System().List())
            drives.append(drive.strName);
    // Leaves two segments out of the count, so five segments give 3. The size is cast before
    // subtracting, so an empty list gives -2 and not a huge unsigned number.
    const int nShown = static_cast<int>(m_segments.size()) - 2;
    std::vector<PathMenuEntry> entries = ::BuildMenuEntries(
        m_components, nComponent, nShown, os::GetDesktopFolder(), drives, m_strPath, m_env);
    return entries;
}

// Builds the entries, runs the menu and turns the returned command id back into an entry.
// m_menuEntries must stay unchanged while the menu is open, because the id is only an index into
// it.
void CPathNavBar::ShowSegmentMenu(int nComponent)
{
    m_menuEntries = BuildMenuEntries(nComponent);
    if (m_menuEntries.empty())
        return;
    // The entries past the routed range are left out.
    if (m_menuEntries.size() > static_cast<size_t>(kPathBarMaxEntries))
        m_menuEntries.resize(kPathBarMaxEntries);
    auto pMenu = std::make_unique<CMenuEx>(this);
    pMenu->SetImageList(m_pImageList);
    // Ids follow the entry order: with the full 500 entries they run from 33784 to 34283.
    for (size_t i = 0; i < m_menuEntries.size(); ++i)
        pMenu->AppendMenuW(m_menuEntries[i].bChecked ? MF_CHECKED : 0,
                           ID_PATHBAR_FIRST_ENTRY + static_cast<UINT>(i), m_menuEntries[i].strName,
                           m_menuEntries[i].nIcon);
    QRect rcSegment;
    for (const PathSegment& seg : m_segments)
        if (seg.component == nComponent)
            rcSegment = seg.rect;
    // The menu opens 29 pixels left of the segment's right edge and directly below it: a segment
    // at x 100, 80 wide, puts it at x 151.
    const QPoint ptScreen = mapToGlobal(
        QPoint(rcSegment.left() + rcSegment.width() - 29, rcSegment.top() + rcSegment.height()));
    // These fields must be set before the menu is tracked, because eventFilter works with them
    // while the call below is still running.
    m_bMenuOpen = 1;
    m_bSwitchMenu = 0;
    m_nMenuComponent = nComponent;
    pMenu->setMaximumHeight(415);
    pMenu->installEventFilter(this);
    m_pOpenMenu = pMenu.get();
    // Events are handled during this call and SetPath may replace m_segments, so no segment
    // reference taken before it may be used after it.
    const UINT nChosen = pMenu->TrackPopupMenu(0, ptScreen.x(), ptScreen.y(), this);
    m_pOpenMenu = nullptr;
    // On a switch the bar stays in menu mode, so the next mouse move over a segment opens that
    // segment's menu. Otherwise the mode ends and the pressed look is cleared.
    m_bMenuOpen = m_bSwitchMenu;
    if (!m_bSwitchMenu)
        for (PathSegment& seg : m_segments)
            SetState(seg, SEG_NORMAL);
    // A result outside the ids handed out, as when the menu closes without a choice, posts
    // nothing.
    if (nChosen >= ID_PATHBAR_FIRST_ENTRY &&
        nChosen < ID_PATHBAR_FIRST_ENTRY + static_cast<UINT>(m_menuEntries.size()))
    {
        const PathMenuEntry& entry = m_menuEntries[nChosen - ID_PATHBAR_FIRST_ENTRY];
        // An entry without a path is the computer level. It is passed on by name, which SetPath
        // turns back into the empty path.
        g_strPathBarChoice() = entry.strPath.isEmpty() ? m_env.strComputer : entry.strPath;
        PostToParent(WM_PATHBAR_CHOSEN);
    }
}

bool CPathNavBar::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The menu hook: moving onto another segment closes this menu; the bar opens the other's.
    if (pWatched == m_pOpenMenu && pEvent->type() == QEvent::MouseMove)
    {
        // The event's own position is relative to the menu, so the global one is converted to the
        // bar's coordinates.
        const QPoint pt =
            mapFromGlobal(static_cast<QMouseEvent*>(pEvent)->globalPosition().toPoint());
        const int nComponent = HitTestComponent(pt);
        if (rect().contains(pt) && nComponent != COMPONENT_NONE && nComponent != m_nMenuComponent)
        {
            // The flag has to be set before closing, since ShowSegmentMenu reads it as soon as the
            // menu call returns.
            m_bSwitchMenu = 1;
            m_pOpenMenu->close();
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

// Posting lets the current mouse handler finish first, so a SetPath made in reply does not replace
// m_segments under a running loop. Without a parent the message is dropped.
void CPathNavBar::PostToParent(UINT message)
{
    if (parentWidget())
        PostMessage(parentWidget(), message, 0, 0);
}

// Repaints only on a real change. The move handler calls this for the segments on each mouse move,
// which would otherwise redraw them constantly.
void CPathNavBar::SetState(PathSegment& seg, int nState)
{
    if (seg.state == nState)
        return;
    seg.state = nState;
    update(seg.rect);
}

void CPathNavBar::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (m_bLaidOut)
        SetPath(m_strPath);
}

void CPathNavBar::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    // The first move after entering repaints the whole bar, because the background turns white
    // while the mouse is tracked.
    if (!m_bTracking)
    {
        m_bTracking = 1;
        update();
    }
    // In menu mode a move opens the menu of the segment under the mouse at once, with no click
    // needed. The pressed look is set first so that it shows while the menu is open.
    if (m_bMenuOpen)
    {
        const int nComponent = HitTestComponent(pt);
        if (nComponent == COMPONENT_NONE)
            return;
        for (PathSegment& seg : m_segments)
            SetState(seg, seg.component == nComponent ? SEG_PRESSED : SEG_NORMAL);
        ShowSegmentMenu(nComponent);
        return;
    }
    // Only x is compared. A pressed segment keeps its look while the mouse stays within its width,
    // and loses it once the mouse moves off.
    for (PathSegment& seg : m_segments)
    {
        const bool bInside =
            pt.x() >= seg.rect.left() && pt.x() < seg.rect.left() + seg.rect.width();
        if (bInside && seg.state != SEG_PRESSED)
        {
            SetState(seg, SEG_HOT);
            // Measures from the segment's right edge: with left 100 and width 80, x 170 is 10
            // pixels away. The flag needs its own repaint because the state remains SEG_HOT when
            // only the part under the mouse changes.
            const int bArrowHot =
                seg.type == SEG_FOLDER && seg.rect.left() + seg.rect.width() - pt.x() < kArrowZone;
            if (bArrowHot != seg.bArrowHot)
            {
                seg.bArrowHot = bArrowHot;
                update(seg.rect);
            }
        }
        else if (!bInside)
        {
            SetState(seg, SEG_NORMAL);
        }
    }
}

void CPathNavBar::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton || m_segments.empty())
        return;
    const QPoint pt = pEvent->position().toPoint();
    const PathSegment& last = m_segments.back();
    if (pt.x() >= last.rect.left() + last.rect.width())
        return;
    for (PathSegment& seg : m_segments)
        if (pt.x() >= seg.rect.left() && pt.x() < seg.rect.left() + seg.rect.width())
        {
            SetState(seg, SEG_PRESSED);
            // The arrow opens its menu on the press, while the name part waits for the release to
            // be chosen.
            const bool bArrow = seg.rect.left() + seg.rect.width() - pt.x() < kArrowZone;
            if (bArrow && seg.type != SEG_FOLDER_NOARROW && seg.component != COMPONENT_NONE)
                ShowSegmentMenu(seg.component);
            // Leaving the loop here is required: the menu may have run and m_segments may have
            // been rebuilt, which makes seg and the loop's iterators invalid.
            break;
        }
}

void CPathNavBar::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    const QPoint pt = pEvent->position().toPoint();
    if (m_segments.empty())
    {
        PostToParent(WM_PATHBAR_SHOW);
        return;
    }
    // The segment before the last one ends the path part. This relies on a non-empty layout
    // holding at least two segments, as the unsigned index would wrap with one.
    const PathSegment& lastComponent = m_segments[m_segments.size() - 2];
    if (pt.x() >= lastComponent.rect.left() + lastComponent.rect.width())
    {
        // A click right of the path asks for the combo. Close to the right edge a second message
        // opens its list, and it must follow the first so that the combo is shown by then.
        PostToParent(WM_PATHBAR_SHOW);
        if (pt.x() > width() - kDropDownWidth)
            PostToParent(WM_PATHBAR_DROPDOWN);
        return;
    }
    for (PathSegment& seg : m_segments)
        if (pt.x() >= seg.rect.left() && pt.x() < seg.rect.left() + seg.rect.width())
        {
            // Qt keeps sending events to the pressed widget, so the release can lie above or below
            // the bar; the full rectangle test then avoids a hot look.
            SetState(seg, seg.rect.contains(pt) ? SEG_HOT : SEG_NORMAL);
            // This is the exact complement of the arrow test in mousePressEvent, so one spot never
            // counts as both name and arrow.
            if (seg.rect.left() + seg.rect.width() - pt.x() >= kArrowZone &&
                seg.component != COMPONENT_LEAD)
            {
                g_strPathBarChoice() = GetComponentPath(seg.component);
                PostToParent(WM_PATHBAR_CHOSEN);
            }
            break;
        }
}

void CPathNavBar::leaveEvent(QEvent* /*pEvent*/)
{
    m_bTracking = 0;
    // While a menu is open its segment stays pressed although the mouse has left; ShowSegmentMenu
    // resets the states later.
    if (!m_bMenuOpen)
        for (PathSegment& seg : m_segments)
            SetState(seg, SEG_NORMAL);
    update();
}

void CPathNavBar::paintEvent(QPaintEvent* /*pEvent*/)
{
    QImage buffer(size(), QImage::Format_RGB32);
    const bool bInside = rect().contains(mapFromGlobal(QCursor::pos())) || m_bTracking;
    buffer.fill(bInside ? QColor(Qt::white) : QColor(245, 245, 245));
    QPainter dc(&buffer);
    dc.setFont(font());
    for (const PathSegment& seg : m_segments)
        DrawSegment(dc, seg);
    // The frame comes after the segments so that it lies over their borders. It has top, right and
    // bottom lines but none on the left.
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(QColor::fromRgba(0xFFACACAC));
    const int r = width(), b = height();
    dc.drawLine(0, 0, r - 1, 0);
    dc.drawLine(r - 1, 0, r - 1, b - 1);
    dc.drawLine(0, b - 1, r - 1, b - 1);
    // Painting on the buffer must end before the buffer itself is drawn.
    dc.end();
    QPainter(this).drawImage(0, 0, buffer);
}

// Draws the state's background first and the name or symbol over it; a normal segment gets no
// background. Edges are drawn without antialiasing to stay sharp, most symbols with it.
void CPathNavBar::DrawSegment(QPainter& dc, const PathSegment& seg) const
{
    const QRect& rc = seg.rect;
    // A segment narrower than the arrow zone gets an empty name part, and the arrow part takes all
    // of its width.
    const QRect rcText(rc.left(), rc.top(), qMax(0, rc.width() - kArrowZone), rc.height());
    const QRect rcArrow(rc.left() + rcText.width(), rc.top(), rc.width() - rcText.width(),
                        rc.height());
    dc.setRenderHint(QPainter::Antialiasing, false);
    if (seg.state == SEG_HOT)
    {
        if (seg.type == SEG_FOLDER)
        {
            // With the mouse on the arrow the name turns grey and only the arrow stays blue,
            // showing which part a click would hit.
            DrawLook(dc, rcText, seg.bArrowHot ? kGrey : kBlue, false, false);
            DrawLook(dc, rcArrow, kBlue, true, false);
        }
        else
        {
            DrawLook(dc, rc, kBlue, seg.type != SEG_DROPDOWN, false);
        }
    }
    else if (seg.state == SEG_PRESSED)
    {
        if (seg.type == SEG_FOLDER)
        {
            DrawLook(dc, rcText, kPressed, false, true);
            DrawLook(dc, rcArrow, kPressed, true, true);
        }
        else
        {
            DrawLook(dc, rc, kPressed, seg.type != SEG_DROPDOWN, true);
        }
    }

    dc.setRenderHint(QPainter::Antialiasing, true);
    const int l = rc.left(), t = rc.top(), w = rc.width(), h = rc.height();
    auto rightTriangle = [&](const QRect& r)
    {
        // Centres a triangle 4 wide and 8 high: in a 16 x 24 rectangle at the origin its corners
        // are (6,8), (10,12) and (6,16).
        const int x0 = r.left() + (r.width() - 4) / 2, y0 = r.top() + (r.height() - 8) / 2;
        FillTriangle(dc, QPolygon({QPoint(x0, y0), QPoint(x0 + 4, r.top() + r.height() / 2),
                                   QPoint(x0, y0 + 8)}));
    };
    auto downTriangle = [&](const QRect& r)
    {
        const int x0 = r.left() + (r.width() - 8) / 2, y0 = r.top() + (r.height() - 4) / 2;
        FillTriangle(dc, QPolygon({QPoint(x0, y0), QPoint(r.left() + r.width() / 2, y0 + 4),
                                   QPoint(x0 + 8, y0)}));
    };
    auto name = [&](const QRect& r)
    {
        dc.setPen(Qt::black);
        // The text starts one pixel in but is shortened to the full width of r, so the layout is
        // made wider to keep its end from being cut.
        const QRect rcLayout(r.left() + 1, r.top(), r.width() + 4, r.height());
        dc.drawText(rcLayout, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    dc.fontMetrics().elidedText(seg.name, Qt::ElideRight, r.width()));
    };
    switch (seg.type)
    {
    case SEG_FOLDER:
        name(rcText);
        if (seg.state == SEG_PRESSED)
            downTriangle(rcArrow);
        else
            rightTriangle(rcArrow);
        break;
    case SEG_FOLDER_NOARROW:
        name(rc);
        break;
    case SEG_LEAD_ARROW:
        rightTriangle(rc);
        break;
    case SEG_LEAD_CHEVRON:
    {
        const int x0 = l + (w - 8) / 2, y0 = t + (h - 5) / 2, ym = t + h / 2;
        dc.setPen(QPen(Qt::black, 1));
        dc.setBrush(Qt::NoBrush);
        // Two open angles pointing left, the second 4 pixels to the right of the first.
        for (const int dx : {0, 4})
            dc.drawPolyline(QPolygon(
                {QPoint(x0 + 3 + dx, y0 - 1), QPoint(x0 + dx, ym), QPoint(x0 + 3 + dx, y0 + 5)}));
        break;
    }
    case SEG_DROPDOWN:
    {
        dc.setRenderHint(QPainter::Antialiasing, false);
        const int x0 = l + (w - 7) / 2, y0 = t + (h - 4) / 2;
        FillTriangle(dc, QPolygon({QPoint(x0 + 1, y0 + 1), QPoint(l + w / 2, y0 + 5),
                                   QPoint(x0 + 8, y0 + 1)}));
        break;
    }
    default:
        break;
    }
}
