#pragma once
// The base of every dialog: strips the system frame, cuts rounded corners with a window mask
// taken from the magenta-keyed corner bitmaps, paints its own dark caption band with emblem,
// title and close button, a thin grey border, background pieces and dividers, attaches a drop
// shadow and lets the user drag the dialog by its caption band.

#include "CRcButton.h"
#include "CSoftShadow.h"
#include "GlazeryExport.h"
#include "os/WinGeometry.h"

#include <QBrush>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPen>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// WM_CTLCOLOR control kinds.
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;

// Orders rectangles by value: left, then top, right, bottom.
struct GLAZERY_EXPORT CRectLess
{
    bool operator()(const CRect& a, const CRect& b) const;
};

class GLAZERY_EXPORT CSkinDialog : public QDialog
{
    Q_OBJECT

public:
    using StuffMap = std::map<CRect, CRect, CRectLess>;

    CSkinDialog();
    CSkinDialog(UINT nIDTemplate, QWidget* pParent);
    ~CSkinDialog() override;

    UINT GetTemplateId() const { return m_nIDTemplate; }

    // The initialisation steps, public so that a derived dialog may repeat them.
    void SetSkinRgn();
    void SetStyle();
    void InitBitmaps();
    void LoadFrame();

    // The painting steps, in the order OnPaint runs them.
    void DrawFrame(QPainter* pDC, const CRect& rcClient);
    void DrawButtons(QPainter* pDC);
    void DrawTitle(QPainter* pDC, const CRect& rcClient);
    void DrawStuff(QPainter* pDC);
    void DrawLine(QPainter* pDC);

    // Registers pieces of hSrcDC: destination rectangle (dialog coordinates, moved 3 px right
    // like every child) to source rectangle. Equal destinations replace each other.
    void SetStuff(const QImage& hSrcDC, StuffMap stuff);
    // Appends a divider from the first point to the second.
    void SetLinePoint(CPoint ptStart, CPoint ptEnd);
    // Disables the close button while an operation must not be interrupted.
    void DisabledCloseBt(bool bDisable);

    // Paints the whole dialog; a derived dialog's override registers pieces, then calls this.
    virtual void OnPaint();
    // The brush and colours of a child control. pDC carries the control's colours, pWnd is the
    // control, nCtlColor its kind; overrides start from this one and change particular controls.
    virtual QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor);

    // The opaque pixels of bmp, colour key magenta (red and blue 255, green up to 16).
    static QRegion RegionFromBitmap(const QImage& bmp);

    const CRcButton* GetCloseButton() const { return m_pCloseBtn.get(); }
    const StuffMap& GetStuff() const { return m_stuff; }

protected:
    // Runs once, before the dialog is first shown; derived dialogs call it first.
    virtual BOOL OnInitDialog();

    LRESULT OnNcHitTest(CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnShowWindow(BOOL bShow, UINT nStatus);

    void setVisible(bool bVisible) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

    QImage m_bmTopLeft;
    QImage m_bmTopRight;
    QImage m_bmBottomLeft;
    QImage m_bmBottomRight;
    QImage m_bmCaption;
    CRect m_rcTopLeft;
    CRect m_rcTopRight;
    CRect m_rcBottomLeft;
    CRect m_rcBottomRight;
    COLORREF m_clrLine = 0;
    QPen m_penLine;
    QBrush m_brBack;
    StuffMap m_stuff;
    std::vector<std::pair<CPoint, CPoint>> m_lines;
    std::unique_ptr<QImage> m_pStuffBitmap; // off-screen copy of the registered pieces
    std::unique_ptr<QImage> m_pTitleIcon;
    CSoftShadow m_shadow;
    CRect m_rcCaption;
    QFont m_fontTitle;
    CRect m_rcFrameTopLeft;
    CRect m_rcFrameTopRight;
    CRect m_rcFrameBottomLeft;
    CRect m_rcFrameBottomRight;
    std::unique_ptr<QImage> m_pImgCloseNormal;
    std::unique_ptr<QImage> m_pImgClosePressed;
    std::unique_ptr<QImage> m_pImgCloseHover;
    std::unique_ptr<QImage> m_pImgCloseDisabled;
    // Null when the dialog has no system menu: Qt::WindowSystemMenuHint or
    // Qt::WindowCloseButtonHint cleared before it is first shown.
    std::unique_ptr<CRcButton> m_pCloseBtn;

private:
    void CenterWindow();
    static UINT CtlColorKind(const QWidget* pWnd);

    UINT m_nIDTemplate = 0;
    bool m_bInitialized = false;
};
