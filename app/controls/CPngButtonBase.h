#pragma once
// What the PNG state buttons share: owner drawing through DrawItem into a CMemDC, mouse tracking
// for the hover look, the pressed look while the primary button is held over the focused button,
// Space and Enter pressing the button, and an accessible name from the caption or the tooltip.
// The classes differ in their images, placement and captions (CPngButton, CPngButtonIconOnly,
// CPngButtonSwitch, CPngButtonWord, CRadioButton).

#include "controls/ButtonDraw.h"
#include "os/WinTypes.h"

#include "OwnerDraw.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>

#include <memory>

class CPngButtonBase : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CPngButtonBase(QWidget* pParent = nullptr);
    ~CPngButtonBase() override;

    // Draws the button into lpDrawItemStruct->hDC over lpDrawItemStruct->rcItem.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) = 0;

    // The look at this moment: what DrawItem picks its image by.
    ButtonLook GetLook() const;
    BOOL IsTracking() const { return m_bTracking; }

    // An image file, its @2x drawing on a dense screen (SkinImageFile.h); a file that cannot be
    // read gives a null image, which draws nothing.
    static std::unique_ptr<QImage> LoadImageFile(const QString& strPath);
    // The face of the buttons' 12 and 14 pixel fonts: "Tahoma" on the classic look, else
    // "Segoe UI".
    static QString ButtonFace();
    // A regular font of nPoints points (points x 96 / 72 pixels), the owners' caption font.
    static std::unique_ptr<QFont> PointFont(const QString& strFace, int nPoints);

protected:
    // Enter clicks the focused button and is consumed.
    virtual bool PreTranslateMessage(QKeyEvent* pMsg);

    // The image of a state among the five.
    static const QImage* ImageFor(ButtonImage nImage, const QImage* pNormal, const QImage* pHover,
                                  const QImage* pPressed, const QImage* pDisabled,
                                  const QImage* pFocus);
    // The whole image scaled into rc.
    static void DrawWhole(QPainter* pDC, const QImage* pImage, const QRect& rc);
    // The image in three slices over rc (see ThreeSlices).
    static void DrawSlices(QPainter* pDC, const QImage* pImage, const QRect& rc, int nCap,
                           bool bTile);
    // The caption in rcLayout with the alignment, one line, in the font and colour.
    void DrawCaption(QPainter* pDC, const QRectF& rcLayout, const QFont& font, const QColor& clr,
                     Qt::Alignment nAlign, bool bElide = false) const;

    void paintEvent(QPaintEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

    void OnMouseMove(const QPoint& point);
    void OnMouseLeave();

private:
    void UpdateAccessibleName();

    QString m_strTipName; // the name last taken from the tooltip

    BOOL m_bTracking = FALSE;
    bool m_bInside = false;
};
