#pragma once
// Where the main window's pieces go at any window size. Each control keeps its designed
// rectangle, and each of its edges moves by a share of the window's growth over its designed
// size: 0 keeps to the left or top, 1 follows the right or bottom, 1/2 the middle where the two
// panes meet. A window smaller than designed (a small screen) shrinks the same way.

#include <QRect>
#include <QSize>

struct EDGE_SHARES
{
    double dLeft = 0.0;
    double dTop = 0.0;
    double dRight = 0.0;
    double dBottom = 0.0;
};

class MainWindowLayout
{
public:
    // rcDesigned moved for a window of szWindow designed at szDesigned. An edge never passes
    // the one before it: a control shrunk to nothing keeps its left and top.
    static QRect Place(const QRect& rcDesigned, const EDGE_SHARES& shares, const QSize& szDesigned,
                       const QSize& szWindow);
    // The least size: the designed one, or the available area where the screen is smaller.
    static QSize MinimumSize(const QSize& szDesigned, const QSize& szAvailable);
    // Where the window opens: rcSaved (the size and place it had) when it is at least the least
    // size and its caption band lies on the available area, fitted into that area; a saved
    // place off the screen keeps only the size, and a size below the least gives the designed
    // one, each fitted and centred. nCaption: the height of the band the window is moved by.
    static QRect StartGeometry(const QRect& rcSaved, const QSize& szDesigned,
                               const QRect& rcAvailable, int nCaption);
};
