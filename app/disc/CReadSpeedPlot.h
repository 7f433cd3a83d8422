#pragma once
// The disc check's read-speed plot: one bar per stretch of blocks, as high as its read speed on
// a speed axis whose top is a round number at or above the fastest stretch; slow stretches in a
// warning colour. A stretch that could not be read has no speed: it gets a red foot with a cross
// above it, so that it never reads as fast. The bars span the stretches from the first to the
// last that hold file data, so a small disc's few stretches fill the plot.

#include "DiscCheck.h"

#include <QColor>
#include <QRect>
#include <QWidget>

#include <utility>
#include <vector>

class CReadSpeedPlot : public QWidget
{
    Q_OBJECT

public:
    static inline const QColor s_clrNormal{70, 130, 180};
    static inline const QColor s_clrSlow{230, 140, 30};
    static inline const QColor s_clrUnreadable{200, 40, 40};
    // Height of an unreadable stretch's foot, and of the cross drawn above it.
    static constexpr int kFootHeight = 3;
    static constexpr int kMarkSize = 7;

    explicit CReadSpeedPlot(QWidget* pParent = nullptr);
    ~CReadSpeedPlot() override;

    void SetStretches(std::vector<DISC_READ_STRETCH> stretches);
    const std::vector<DISC_READ_STRETCH>& GetStretches() const { return m_stretches; }
    // The fastest stretch's speed; 0 without any readable stretch.
    double GetMaxSpeed() const;

    // The axis's top: the smallest of 1, 2, 2.5, 5 times a power of ten not below dMax; 0 for 0.
    static double AxisTop(double dMax);
    // The stretches [first, end) from the first to the last with file data; empty when none has.
    static std::pair<int, int> MeasuredSpan(const std::vector<DISC_READ_STRETCH>& stretches);
    // Bar nIndex of nCount across rcArea for a stretch of dSpeed on an axis up to dTop: at least
    // 2 pixels for a readable stretch; an unreadable one (speed 0) is a foot of kFootHeight.
    static QRect BarRect(const QRect& rcArea, int nIndex, int nCount, double dSpeed, double dTop);
    static QColor BarColour(const DISC_READ_STRETCH& stretch);
    // Where the bars go in a plot of rcClient: right of the axis's labels.
    QRect BarArea(const QRect& rcClient) const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::vector<DISC_READ_STRETCH> m_stretches;
};
