#pragma once
// The capacity bar (control 1044): the disc's total, the used part and the compilation's new
// part in whole megabytes, drawn from "capacity_bg.png" and "capacity_bar.png" over the parent's
// background; after each paint it sets the capacity text on the text control (1022).

#include "DiscCapacity.h"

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

    // The control that shows the capacity text (the main window's 1022).
    void SetTextControl(QLabel* pText) { m_pText = pText; }
    void SetFigures(const CAPACITY_MB& mb);
    const CAPACITY_MB& GetFigures() const { return m_mb; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CAPACITY_MB m_mb;
    QImage m_imgBack;
    QImage m_imgBar;
    QPointer<QLabel> m_pText;
};
