/*
 * Keeps a blurred shadow image in a child window of the followed widget and redraws it as that
 * widget changes. Create registers the object in a map keyed by parent and installs the shared
 * event filter, which hands each parent event to ParentProc; that finds the shadow again through
 * the map. Events and setters end in Update, which rebuilds the image through MakeShadow only when
 * its inputs changed, then passes it to s_UpdateLayeredWindow. That pointer doubles as the
 * compositing switch: while it is null, Create makes no window and Update returns at once.
 */
#include "CSoftShadow.h"

#include "private/CShadowFilter.h"
#include "private/ShadowWindow.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

CSoftShadow::PFN_UPDATELAYEREDWINDOW CSoftShadow::s_UpdateLayeredWindow = nullptr;
bool CSoftShadow::s_bInitialized = false;

namespace
{

// A run [start, end) of pixels of one row; start >= end is empty.
struct Span
{
    int start;
    int end;
};

} // namespace

CSoftShadow::CSoftShadow() = default;

CSoftShadow::~CSoftShadow()
{
    // The parent may outlive this object (a dialog's members die before its window): forget it.
    ShadowMap& map = Shadowmap();
    // The map is keyed by parent, so this object's entries have to be found by value; erase hands
    // back the following iterator, which keeps the loop valid.
    for (auto it = map.begin(); it != map.end();)
        it = it->second == this ? map.erase(it) : std::next(it);
}

CSoftShadow::ShadowMap& CSoftShadow::Shadowmap()
{
    static ShadowMap s_Shadowmap;
    return s_Shadowmap;
}

bool CSoftShadow::Initialize(PFN_COMPOSITING pfnCompositing)
{
    // Only a successful call blocks later ones. After a failed attempt an explicit call can still
    // succeed, but Create does not try again by itself, because s_bInitialized is already set.
    if (s_UpdateLayeredWindow)
        return false;
    s_bInitialized = true;
    const bool bCompositing =
        pfnCompositing ? pfnCompositing() : glazery::CompositingManagerRunning();
    if (!bCompositing)
        return false;
    s_UpdateLayeredWindow = &glazery::UpdateShadowWindow;
    return true;
}

void CSoftShadow::Create(QWidget* hParentWnd)
{
    if (!s_bInitialized)
        Initialize();
    CShadowFilter* pFilter = s_UpdateLayeredWindow ? CShadowFilter::Instance() : nullptr;
    if (!pFilter || !hParentWnd)
        return;
    Shadowmap()[hParentWnd] = this;
    if (m_hShadowWnd)
        m_hShadowWnd->deleteLater();
    m_hShadowWnd = new glazery::CShadowWindow(hParentWnd); // owned by the parent
    m_status = SHADOW_ENABLED;
    Show(hParentWnd);
    hParentWnd->installEventFilter(pFilter);
    // The lambda uses the pointer only as a key, since the widget is already being torn down.
    // Without the erase, a new widget at the same address would find the old entry.
    QObject::connect(hParentWnd, &QObject::destroyed, pFilter,
                     [hParentWnd] { Shadowmap().erase(hParentWnd); });
}

bool CSoftShadow::SetSize(int nNewSize)
{
    if (nNewSize > 20 || nNewSize < -20)
        return false;
    m_size = static_cast<signed char>(nNewSize);
    // The QPointer turns null when the parent deletes the shadow window, so a setter called after
    // that just stores its value.
    if ((m_status & SHADOW_VISIBLE) && m_hShadowWnd)
        Update(m_hShadowWnd->parentWidget());
    return true;
}

bool CSoftShadow::SetSharpness(unsigned int nNewSharpness)
{
    if (nNewSharpness > 20)
        return false;
    m_sharpness = static_cast<unsigned char>(nNewSharpness);
    if ((m_status & SHADOW_VISIBLE) && m_hShadowWnd)
        Update(m_hShadowWnd->parentWidget());
    return true;
}

bool CSoftShadow::SetDarkness(unsigned int nNewDarkness)
{
    if (nNewDarkness > 255)
        return false;
    m_darkness = static_cast<unsigned char>(nNewDarkness);
    if ((m_status & SHADOW_VISIBLE) && m_hShadowWnd)
        Update(m_hShadowWnd->parentWidget());
    return true;
}

bool CSoftShadow::SetPosition(int nNewXOffset, int nNewYOffset)
{
    if (nNewXOffset > 20 || nNewXOffset < -20 || nNewYOffset > 20 || nNewYOffset < -20)
        return false;
    m_offsetX = static_cast<signed char>(nNewXOffset);
    m_offsetY = static_cast<signed char>(nNewYOffset);
    if ((m_status & SHADOW_VISIBLE) && m_hShadowWnd)
        Update(m_hShadowWnd->parentWidget());
    return true;
}

bool CSoftShadow::SetColor(COLORREF newColor)
{
    m_color = newColor;
    if ((m_status & SHADOW_VISIBLE) && m_hShadowWnd)
        Update(m_hShadowWnd->parentWidget());
    return true;
}

DWORD CSoftShadow::PreMultiply(COLORREF cl, unsigned char nAlpha)
{
    // Red moves from the low byte of COLORREF to bits 16-23. Multiplying before dividing keeps the
    // precision: 200 at alpha 150 gives 30000 / 255 = 117. The alpha byte stays zero; callers add
    // it themselves.
    return (static_cast<DWORD>(GetRValue(cl)) * nAlpha / 255) << 16 |
           (static_cast<DWORD>(GetGValue(cl)) * nAlpha / 255) << 8 |
           (static_cast<DWORD>(GetBValue(cl)) * nAlpha / 255);
}

bool CSoftShadow::IsZoomedOrIconic(const QWidget* hParent)
{
    return hParent->windowState() &
           (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
}

QPoint CSoftShadow::ShadowPos(const QWidget* hParent) const
{
    // The image sticks out by m_size on every side before the offset shifts it. With size 8 and
    // offset 5 it starts 3 pixels left of the parent and ends 13 pixels beyond its right edge.
    return hParent->frameGeometry().topLeft() + QPoint(m_offsetX - m_size, m_offsetY - m_size);
}

void CSoftShadow::Show(QWidget* hParent)
{
    // Drops both visibility bits so that they are worked out afresh from the parent's present
    // state; the enabled and disabled bits survive.
    m_status &= SHADOW_ENABLED | SHADOW_DWM_DISABLED;
    if ((m_status & SHADOW_ENABLED) && !(m_status & SHADOW_DWM_DISABLED) && hParent &&
        hParent->isVisible())
    {
        m_status |= SHADOW_PARENT_VISIBLE;
        if (!IsZoomedOrIconic(hParent))
            m_status |= SHADOW_VISIBLE;
    }
    if (!m_hShadowWnd)
        return;
    if (m_status & SHADOW_VISIBLE)
    {
        m_hShadowWnd->show();
        Update(hParent);
    }
    else
    {
        m_hShadowWnd->hide();
    }
}

void CSoftShadow::Update(QWidget* hParent)
{
    if (!hParent || !m_hShadowWnd || !s_UpdateLayeredWindow)
        return;
    const QRect rcWnd = hParent->frameGeometry();
    const int nShadWidth = rcWnd.width() + 2 * m_size;
    const int nShadHeight = rcWnd.height() + 2 * m_size;
    // Packs all settings into exactly 64 bits. The signed values go through BYTE first, as sign
    // extension of a negative one would otherwise overwrite the fields above it. The offsets
    // belong in the key because they move the area cut out under the parent.
    const quint64 nKey = static_cast<quint64>(static_cast<BYTE>(m_size)) |
                         static_cast<quint64>(m_sharpness) << 8 |
                         static_cast<quint64>(m_darkness) << 16 |
                         static_cast<quint64>(static_cast<BYTE>(m_offsetX)) << 24 |
                         static_cast<quint64>(static_cast<BYTE>(m_offsetY)) << 32 |
                         static_cast<quint64>(m_color & 0xFFFFFF) << 40;
    const QRegion rgnParent = hParent->mask();
    if (m_imgCache.isNull() || m_szCache != rcWnd.size() || m_rgnCache != rgnParent ||
        m_nCacheKey != nKey)
    {
        QImage img;
        if (nShadWidth > 0 && nShadHeight > 0)
        {
            // Four bytes a pixel leave no padding between rows, so MakeShadow can step by the
            // width alone. The zero fill matters too: the blur only replaces smaller pixel values.
            img = QImage(nShadWidth, nShadHeight, QImage::Format_ARGB32_Premultiplied);
            img.fill(0);
            MakeShadow(reinterpret_cast<quint32*>(img.bits()), hParent, CRect::FromQRect(rcWnd));
        }
        // A shadow shrunk to nothing leaves a null image here, which also makes the next Update
        // take this branch again.
        m_imgCache = img;
        m_szCache = rcWnd.size();
        m_rgnCache = rgnParent;
        m_nCacheKey = nKey;
    }
    s_UpdateLayeredWindow(m_hShadowWnd, ShadowPos(hParent), m_imgCache);
}

void CSoftShadow::MakeShadow(quint32* pShadBits, const QWidget* hParent,
                             const CRect& rcParent) const
{
    MakeShadow(pShadBits, hParent->mask(), rcParent);
}

void CSoftShadow::MakeShadow(quint32* pShadBits, const QRegion& rgnParent,
                             const CRect& rcParent) const
{
    const int nParentWidth = rcParent.Width();
    const int nParentHeight = rcParent.Height();
    const int s = m_size;
    const int k = m_sharpness;
    const int nShadWidth = nParentWidth + 2 * s;
    const int nShadHeight = nParentHeight + 2 * s;
    if (!pShadBits || nParentWidth <= 0 || nParentHeight <= 0 || nShadWidth <= 0 ||
        nShadHeight <= 0)
        return;
    const QRegion rgn =
        rgnParent.isEmpty() ? QRegion(0, 0, nParentWidth, nParentHeight) : rgnParent;

    // The parent's span of every row, and the same span in shadow coordinates as the anchor list,
    // with empty rows around it.
    const Span empty{nParentWidth, 0};
    std::vector<Span> parentSpans(nParentHeight, empty);
    // Parent row y is stored at entry y + 1 + max(s, 0) and is shadow row y + s. With s = 3,
    // parent row 0 sits in entry 4 and is read as shadow row 3 with an advance of 1. The two extra
    // entries keep an empty row at each end, so neighbours can be read without bounds checks.
    std::vector<Span> anchors(std::max(nParentHeight, nShadHeight) + 2, empty);
    const int nFirstParentRow = 1 + std::max(s, 0);
    for (int y = 0; y < nParentHeight; ++y)
    {
        int x0 = 0;
        while (x0 < nParentWidth && !rgn.contains(QPoint(x0, y)))
            ++x0;
        if (x0 == nParentWidth)
            continue;
        int x1 = nParentWidth - 1;
        while (x1 > x0 && !rgn.contains(QPoint(x1, y)))
            --x1;
        parentSpans[y] = {x0, x1 + 1};
        anchors[nFirstParentRow + y] = {x0 + s, x1 + 1 + s};
    }

    // Erode the anchors so that the blurred edge ends where the shadow's size says.
    if (k > s)
    {
        // Starts as a copy because the passes skip the first and last entries, which must be empty
        // in both buffers. Each pass takes one pixel off every side, and empty rows spread to
        // their neighbours. With s = 0 and k = 5, a span [0, 100) ends as [5, 95), and the blur
        // then reaches back to column 0.
        std::vector<Span> eroded(anchors);
        for (int n = 0; n < k - s; ++n)
        {
            for (size_t j = 1; j + 1 < anchors.size(); ++j)
            {
                eroded[j].start =
                    std::max({anchors[j - 1].start, anchors[j].start, anchors[j + 1].start}) + 1;
                eroded[j].end =
                    std::min({anchors[j - 1].end, anchors[j].end, anchors[j + 1].end}) - 1;
            }
            std::swap(anchors, eroded);
        }
    }
    // Entry r of the advanced list describes shadow row r (r = -1 stays addressable).
    const int nAdvance = 1 + std::max(-s, 0);
    auto span = [&](int r) -> const Span& { return anchors[r + nAdvance]; };

    // K is the kernel's radius and R that of its solid core. Size 8 with sharpness 5 gives K = 8
    // and R = 3, so alpha falls off over the outer 5 pixels; when sharpness is at least the size,
    // R is 0.
    const int K = std::max(s, k);
    const int R = std::max(s - k, 0);
    const int nKernelWidth = 2 * K + 1;
    const quint32 clrCenter =
        static_cast<quint32>(m_darkness) << 24 | PreMultiply(m_color, m_darkness);
    std::vector<quint32> kernel(static_cast<size_t>(nKernelWidth) * nKernelWidth, 0);
    for (int i = 0; i < nKernelWidth; ++i)
    {
        for (int j = 0; j < nKernelWidth; ++j)
        {
            const double d = std::hypot(i - K, j - K);
            quint32& value = kernel[static_cast<size_t>(i) * nKernelWidth + j];
            if (d < R)
            {
                value = clrCenter;
            }
            else if (d <= K)
            {
                // Dividing by k + 1 avoids a zero divisor at sharpness 0 and keeps the fade from
                // reaching zero within the radius. With R = 0, k = 5 and darkness 150, distance 3
                // gives half, 75.
                const auto nAlpha =
                    static_cast<unsigned char>((1 - (d - R) / (k + 1)) * m_darkness);
                value = static_cast<quint32>(nAlpha) << 24 | PreMultiply(m_color, nAlpha);
            }
        }
    }

    auto stamp = [&](int x, int y)
    {
        for (int i = 0; i < nKernelWidth; ++i)
        {
            const int row = y + i - K;
            if (row < 0 || row >= nShadHeight)
                continue;
            quint32* pRow = pShadBits + static_cast<size_t>(row) * nShadWidth;
            const quint32* pKernel = kernel.data() + static_cast<size_t>(i) * nKernelWidth;
            for (int j = 0; j < nKernelWidth; ++j)
            {
                // Alpha is the top byte, so comparing whole pixels keeps the darker one.
                // Overlapping stamps therefore merge instead of adding up.
                const int col = x + j - K;
                if (col >= 0 && col < nShadWidth && pKernel[j] > pRow[col])
                    pRow[col] = pKernel[j];
            }
        }
    };

    // Blurred border: stamp the kernel on every pixel of a row's span that the rows above and
    // below do not cover.
    for (int r = K; r < nShadHeight - K; ++r)
    {
        const Span& cur = span(r);
        if (cur.start >= cur.end)
            continue;
        const Span& prev = span(r - 1);
        const Span& next = span(r + 1);
        // For a span [5, 95) between equal rows, this stamps column 5 and then 94. A neighbour
        // that starts later or ends earlier widens those runs, and an empty one makes them cover
        // the whole row. Carrying j over keeps a pixel from being stamped twice.
        int j = cur.start;
        for (const int nLeftEnd = std::min(std::max(prev.start, next.start) + 1, cur.end);
             j < nLeftEnd; ++j)
            stamp(j, r);
        for (j = std::max(j, std::min(prev.end, next.end) - 1); j < cur.end; ++j)
            stamp(j, r);
    }

    // Solid inner part, and full transparency where the parent covers the shadow.
    auto fill = [&](quint32* pRow, int from, int to, quint32 value)
    {
        from = std::max(from, 0);
        to = std::min(to, nShadWidth);
        for (int x = from; x < to; ++x)
            pRow[x] = value;
    };
    // Covers the rows between the blurred top and bottom as well as those lying over the parent,
    // where blur has to be cleared. Shadow row r lies on parent row r - s + m_offsetY, so the
    // parent's top is at s - m_offsetY, clipped to the image.
    const int nRowStart = std::min(K, std::max(s - m_offsetY, 0));
    const int nRowEnd =
        std::max(nShadHeight - K, std::min(nParentHeight + s - m_offsetY, nParentHeight + 2 * s));
    for (int r = nRowStart; r < nRowEnd; ++r)
    {
        quint32* pRow = pShadBits + static_cast<size_t>(r) * nShadWidth;
        const Span& cur = span(r);
        const int p = r - s + m_offsetY;
        if (p < 0 || p >= nParentHeight)
        {
            fill(pRow, cur.start, cur.end, clrCenter);
            continue;
        }
        // The parent's span in this image's columns. For an empty parent row x1 is less than x0:
        // the clearing does nothing and the two solid fills together cover the whole span.
        const int x0 = parentSpans[p].start + s - m_offsetX;
        const int x1 = parentSpans[p].end + s - m_offsetX;
        fill(pRow, cur.start, std::min(x0, cur.end), clrCenter);
        fill(pRow, x0, x1, 0);
        fill(pRow, std::max(x1, cur.start), cur.end, clrCenter);
    }
}

// Relies on ParentProc having checked that the shadow window exists.
void CSoftShadow::OnParentSize(QWidget* hwnd, QSize szClient)
{
    if (!(m_status & SHADOW_ENABLED) || (m_status & SHADOW_DWM_DISABLED))
        return;
    if (IsZoomedOrIconic(hwnd))
    {
        m_hShadowWnd->hide();
        m_status &= ~SHADOW_VISIBLE;
    }
    else if (hwnd->isVisible())
    {
        m_status |= SHADOW_PARENT_VISIBLE;
        if (m_status & SHADOW_VISIBLE)
        {
            // Height is in the high 16 bits and width in the low ones, so 640 x 480 is 0x01E00280.
            // The initial 0 makes a first non-empty size count as growth.
            const int nLastWidth = static_cast<int>(m_lastParentSize & 0xFFFF);
            const int nLastHeight = static_cast<int>(m_lastParentSize >> 16);
            // A grown parent is redrawn at its next paint, when its new shape is in place.
            if (szClient.width() <= nLastWidth && szClient.height() <= nLastHeight)
                Update(hwnd);
            else
                m_updatePending = true;
        }
        else
        {
            m_status |= SHADOW_VISIBLE;
            Update(hwnd);
            m_hShadowWnd->show();
            m_updatePending = true;
        }
    }
    m_lastParentSize = static_cast<DWORD>(szClient.height() & 0xFFFF) << 16 |
                       static_cast<DWORD>(szClient.width() & 0xFFFF);
}

bool CSoftShadow::ParentProc(QWidget* hwnd, QEvent* pEvent)
{
    const auto it = Shadowmap().find(hwnd);
    if (it == Shadowmap().end() || !it->second->m_hShadowWnd)
        return false;
    CSoftShadow* pThis = it->second;
    const bool bActive =
        (pThis->m_status & SHADOW_ENABLED) && !(pThis->m_status & SHADOW_DWM_DISABLED);

    switch (pEvent->type())
    {
    case QEvent::Move:
        // The image does not depend on the screen position, so moving the window is enough.
        if (pThis->m_status & SHADOW_VISIBLE)
            pThis->m_hShadowWnd->move(pThis->ShadowPos(hwnd));
        break;
    case QEvent::Resize:
        pThis->OnParentSize(hwnd, static_cast<QResizeEvent*>(pEvent)->size());
        break;
    case QEvent::WindowStateChange:
        pThis->OnParentSize(hwnd, hwnd->size());
        break;
    case QEvent::Paint:
        if (hwnd->isVisible())
        {
            pThis->m_status |= SHADOW_PARENT_VISIBLE;
            if (pThis->m_status & SHADOW_VISIBLE)
            {
                pThis->Update(hwnd);
            }
            else if (bActive && !IsZoomedOrIconic(hwnd))
            {
                // A maximised or minimised parent keeps its shadow hidden while it repaints.
                pThis->m_status |= SHADOW_VISIBLE;
                pThis->Update(hwnd);
                pThis->m_hShadowWnd->show();
                pThis->m_updatePending = true;
            }
        }
        // Picks up a redraw put off by a resize or show. If Update has just run above, the cached
        // image is normally reused.
        if (pThis->m_updatePending)
        {
            pThis->Update(hwnd);
            pThis->m_updatePending = false;
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
        if (!bActive)
            break;
        // The parent handles the event first; the shadow then follows what it did.
        static_cast<QObject*>(hwnd)->event(pEvent);
        if (pEvent->type() == QEvent::Show)
        {
            pThis->m_updatePending = true;
            pThis->Show(hwnd);
        }
        else
        {
            pThis->m_hShadowWnd->hide();
            pThis->m_status &= ~(SHADOW_VISIBLE | SHADOW_PARENT_VISIBLE);
        }
        // The event has already been delivered by the direct call, so returning true stops Qt from
        // delivering it a second time.
        return true;
    default:
        break;
    }
    return false;
}
