#pragma once
// A check box drawn from Glazery's built-in images, its caption right of the box, on a snapshot
// of the parent's background. It keeps its own check state: 1 checked, 0 not.

#include "GlazeryExport.h"
#include "OwnerDraw.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>

#include <memory>

class GLAZERY_EXPORT CCheckBoxEx : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CCheckBoxEx(QWidget* pParent = nullptr);
    ~CCheckBoxEx() override;

    // Loads the six images; the owner calls it once the control exists.
    void LoadImageW();
    // Setting the state does not repaint.
    void SetState(int nState);
    int GetSate() const { return m_nState; }

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    void DrawBackground(QPainter* pDC);

protected:
    // Enter toggles the box as a button release does, and is consumed.
    virtual bool PreTranslateMessage(QKeyEvent* pMsg);

    void paintEvent(QPaintEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;

    void OnMouseMove();
    void OnMouseLeave();
    void OnLButtonUp();

    // Normal, hover and disabled images of each state.
    std::unique_ptr<QImage> m_imgChecked[3];
    std::unique_ptr<QImage> m_imgUnchecked[3];
    QImage m_bmBack; // snapshot of the parent under the control
    bool m_bBackTaken = false;
    QFont m_font;
    QColor m_clrText;
    BOOL m_bHover = FALSE;
    int m_nState = 0;
};
