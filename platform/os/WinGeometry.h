/*
 * Plain value types for points, sizes and rectangles in 32-bit integers, usable in constant
 * expressions except for the Qt conversions. A rectangle stores its four edges and derives its
 * size and corners from them. Nothing puts the edges in order: swapped ones give a negative width
 * or height, and IsRectEmpty counts them as empty.
 */
#pragma once
// CPoint, CSize and CRect with Windows semantics: right and bottom are exclusive.

#include "WinTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>

struct CPoint
{
    LONG x = 0;
    LONG y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(LONG nX, LONG nY) : x(nX), y(nY) {}
    constexpr bool operator==(const CPoint&) const = default;
    QPoint ToQPoint() const { return {x, y}; }
};

struct CSize
{
    LONG cx = 0;
    LONG cy = 0;
    constexpr CSize() = default;
    constexpr CSize(LONG nCx, LONG nCy) : cx(nCx), cy(nCy) {}
    constexpr bool operator==(const CSize&) const = default;
    QSize ToQSize() const { return {cx, cy}; }
};

struct CRect
{
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(LONG l, LONG t, LONG r, LONG b) : left(l), top(t), right(r), bottom(b) {}
    constexpr bool operator==(const CRect&) const = default;

    constexpr LONG Width() const { return right - left; }
    constexpr LONG Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    // Division truncates toward zero: edges 0 and 5 give 2, -5 and 0 give -2. The sum is formed
    // first and must itself fit in a LONG.
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool PtInRect(CPoint pt) const
    {
        // Edges 0 and 10 take in 0 to 9, so of two rectangles side by side only one claims a point
        // on the shared edge.
        return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom;
    }
    constexpr void SetRect(LONG l, LONG t, LONG r, LONG b) { *this = CRect(l, t, r, b); }
    constexpr void OffsetRect(LONG dx, LONG dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Both sides move, so the width grows by twice dx: 10 to 20 with dx 2 becomes 8 to 22.
    constexpr void InflateRect(LONG dx, LONG dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    constexpr void DeflateRect(LONG dx, LONG dy) { InflateRect(-dx, -dy); }

    // Explicit conversions: QRect's right() and bottom() are inclusive.
    QRect ToQRect() const { return {left, top, Width(), Height()}; }
    static CRect FromQRect(const QRect& rc)
    {
        // Built from the width because QRect's right() is one less: x 10 and width 5 give 15, not
        // 14.
        return {rc.x(), rc.y(), rc.x() + rc.width(), rc.y() + rc.height()};
    }
};
