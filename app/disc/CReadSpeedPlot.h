#pragma once
// The disc check's read-speed plot: one bar per stretch of blocks, as high as its read speed
// against the fastest stretch; slow stretches in a warning colour and stretches that could not
// be read as full-height bars in the error colour, so a failing area stands out at a glance.

#include "DiscCheck.h"

#include <QColor>
#include <QRect>
#include <QWidget>

#include <vector>

class CReadSpeedPlot : public QWidget
{
    Q_OBJECT

public:
    static inline const QColor s_clrNormal{70, 130, 180};
    static inline const QColor s_clrSlow{230, 140, 30};
    static inline const QColor s_clrUnreadable{200, 40, 40};

    explicit CReadSpeedPlot(QWidget* pParent = nullptr);
    ~CReadSpeedPlot() override;

    void SetStretches(std::vector<DISC_READ_STRETCH> stretches);
    const std::vector<DISC_READ_STRETCH>& GetStretches() const { return m_stretches; }
    // The fastest stretch's speed; 0 without any readable stretch.
    double GetMaxSpeed() const;

    // Bar nIndex of nCount across rcArea, for a stretch of dSpeed against dMax: full height for
    // an unreadable stretch (speed 0), at least 2 pixels for a readable one.
    static QRect BarRect(const QRect& rcArea, int nIndex, int nCount, double dSpeed, double dMax);
    static QColor BarColour(const DISC_READ_STRETCH& stretch);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::vector<DISC_READ_STRETCH> m_stretches;
};
