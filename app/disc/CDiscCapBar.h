#pragma once
// The capacity bar (control 1044): the disc's total, the used part and the compilation's new
// part in whole megabytes, drawn from "capacity_bg.png" and "capacity_bar.png" over the parent's
// background; after each paint it sets the capacity text on the text control (1022). While the
// compilation does not fit, the text and the bar's part beyond the capacity are red.

#include "DiscCapacity.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class CDiscCapBar : public QWidget
{
    Q_OBJECT

public:
    enum
    {
        IDC = 1044
    };

    explicit CDiscCapBar(QWidget* pParent = nullptr);

    // The red of the capacity text over the capacity: readable on the window's light grey.
    static constexpr QRgb kOverColour = 0xFFC80000;

    // The control that shows the capacity text (the main window's 1022).
    void SetTextControl(QLabel* pText) { m_pText = pText; }
    void SetFigures(const CAPACITY_MB& mb);
    const CAPACITY_MB& GetFigures() const { return m_mb; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void ShowText();

    CAPACITY_MB m_mb;
    QImage m_imgBack;
    QImage m_imgBar;
    QPointer<QLabel> m_pText;
    // The text control's own colour while it shows the red; invalid when it shows its own.
    QColor m_clrOwnText;
};
