#pragma once
// A soft, semi-transparent drop shadow for a top-level window, drawn in a translucent window that
// the parent owns, transparent where the parent lies and passing mouse input through. It follows
// the parent through an event filter. The shadow needs a compositing manager on X11; without one
// Create does nothing and the shadow costs nothing.

#include "GlazeryExport.h"
#include "os/WinGeometry.h"

#include <QImage>
#include <QPointer>
#include <QRegion>

#include <map>

class QEvent;
class QWidget;

class GLAZERY_EXPORT CSoftShadow
{
public:
    enum : BYTE
    {
        SHADOW_ENABLED = 0x01,        // shadow window created
        SHADOW_VISIBLE = 0x02,        // shadow shown
        SHADOW_PARENT_VISIBLE = 0x04, // parent is visible
        SHADOW_DWM_DISABLED = 0x08    // hidden because the desktop draws shadows itself
    };
    // Answers whether translucent top-level windows are composited.
    using PFN_COMPOSITING = bool (*)();
    // Puts an image on a shadow window at a screen position, resizing the window to it.
    using PFN_UPDATELAYEREDWINDOW = void (*)(QWidget* hShadowWnd, const QPoint& pt,
                                             const QImage& image);

    CSoftShadow();
    CSoftShadow(const CSoftShadow&) = default;
    CSoftShadow& operator=(const CSoftShadow&) = default;
    virtual ~CSoftShadow();

    // Once per process. pfnCompositing replaces the X11 compositing-manager query (nullptr: ask the
    // X server). False when already initialised or when nothing composites translucent windows.
    static bool Initialize(PFN_COMPOSITING pfnCompositing = nullptr);

    // Creates the shadow window for hParentWnd and starts following it. Does nothing without
    // compositing. This object must outlive the parent or be destroyed before it.
    void Create(QWidget* hParentWnd);

    // Setters return false and change nothing outside their ranges; otherwise they store the value
    // and redraw a visible shadow.
    bool SetSize(int nNewSize);                         // -20 .. 20
    bool SetSharpness(unsigned int nNewSharpness);      // 0 .. 20
    bool SetDarkness(unsigned int nNewDarkness);        // 0 .. 255
    bool SetPosition(int nNewXOffset, int nNewYOffset); // -20 .. 20 each
    bool SetColor(COLORREF newColor);

    BYTE GetStatus() const { return m_status; }
    void SetStatus(BYTE status) { m_status = status; }

    // Draws the shadow of a parent of rcParent's size and shape rgnParent (in parent coordinates;
    // empty means the whole rectangle) into pShadBits: premultiplied 0xAARRGGBB pixels, rows from
    // the top, (width + 2 * size) pixels a row, all zero on entry.
    void MakeShadow(quint32* pShadBits, const QRegion& rgnParent, const CRect& rcParent) const;

    // 0x00RRGGBB: each channel of cl times nAlpha / 255.
    static DWORD PreMultiply(COLORREF cl, unsigned char nAlpha);

protected:
    void Update(QWidget* hParent);
    void Show(QWidget* hParent);
    void MakeShadow(quint32* pShadBits, const QWidget* hParent, const CRect& rcParent) const;

    // The parent's events before the parent sees them; true when the event was handled here.
    static bool ParentProc(QWidget* hwnd, QEvent* pEvent);
    void OnParentSize(QWidget* hwnd, QSize szClient);
    QPoint ShadowPos(const QWidget* hParent) const;
    static bool IsZoomedOrIconic(const QWidget* hParent);

    using ShadowMap = std::map<const QWidget*, CSoftShadow*>;
    static ShadowMap& Shadowmap();

    static PFN_UPDATELAYEREDWINDOW s_UpdateLayeredWindow;
    static bool s_bInitialized;

    QPointer<QWidget> m_hShadowWnd;
    BYTE m_status = 0;
    unsigned char m_darkness = 150;
    unsigned char m_sharpness = 5;
    signed char m_size = 0;
    signed char m_offsetX = 5;
    signed char m_offsetY = 5;
    DWORD m_lastParentSize = 0;
    bool m_updatePending = false;
    COLORREF m_color = 0;

    // The last image, kept while the parent's size, shape and the settings stay the same.
    QImage m_imgCache;
    QSize m_szCache;
    QRegion m_rgnCache;
    quint64 m_nCacheKey = 0;

    friend class CShadowFilter;
};
