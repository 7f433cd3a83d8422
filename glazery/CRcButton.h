#pragma once
// A caption button that is not a window: its host draws it with Draw and hit-tests its rectangle.
// The skinned dialog's close button and the main window's caption buttons are CRcButtons.

#include "GlazeryExport.h"
#include "os/WinGeometry.h"

#include <QColor>
#include <QFont>
#include <QString>

class QImage;
class QPainter;
class QWidget;

enum BUTTON_STATE
{
    BUTTON_NORMAL = 0,
    BUTTON_PRESSED = 1,
    BUTTON_DISABLED = 2,
    BUTTON_HOVER = 3
};

// GDI+ string alignments.
enum StringAlignment
{
    StringAlignmentNear = 0,
    StringAlignmentCenter = 1,
    StringAlignmentFar = 2
};

constexpr UINT SC_CLOSE = 0xF060;

class GLAZERY_EXPORT CRcButton
{
public:
    CRcButton(const QString& strCaption = QString(), const CRect* pRect = nullptr,
              UINT nID = 0xFFFFFFFF, DWORD dwStyle = 0, QWidget* pParent = nullptr);
    ~CRcButton();

    UINT GetCtrlID() const { return m_nID; }
    BUTTON_STATE GetButtonState() const { return m_state; }
    CRect GetRect() const { return m_rect; }
    void SetRect(const CRect& rc) { m_rect = rc; }

    // Stores the state; a change repaints the button in its host.
    void SetButtonState(BUTTON_STATE state);
    void Invalidate();

    // The images are not owned.
    void SetDrawImage(QImage* pNormal, QImage* pPressed, QImage* pDisabled, QImage* pHover);
    void SetButtonCaption(QString strCaption);
    void SetCaption(const QString& strCaption, int nFlag);
    void SetFont(QFont* pFont);
    void SetTextColor(QColor* pColor);
    void SetStringAlign(StringAlignment align);
    // 2: caption beside the image; anything else: caption over the image.
    void SetButtonStyle(DWORD dwStyle);

    void Draw(QPainter& graphics, CSize offset, CSize textOffset);

private:
    QImage* ChooseImage() const;
    void DrawCaption(QPainter& graphics, CSize offset, CSize textOffset);

    CRect m_rect;
    QString m_strCaption;
    BUTTON_STATE m_state = BUTTON_NORMAL;
    QImage* m_pImgNormal = nullptr;
    QImage* m_pImgPressed = nullptr;
    QImage* m_pImgDisabled = nullptr;
    QImage* m_pImgHover = nullptr;
    UINT m_nID = 0xFFFFFFFF;
    QFont* m_pFont = nullptr;
    QColor* m_pTextColor = nullptr;
    QWidget* m_pParent = nullptr;
    int m_nCaptionFlag = 0;
    StringAlignment m_align = StringAlignmentNear;
    DWORD m_style = 0;
};
