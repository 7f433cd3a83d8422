#pragma once
// The program's main window (template 102, 600 x 363 dialog units): it draws its own frame from
// the skin's bands, is shaped by their opaque pixels, is moved by its caption band and carries
// three caption buttons of its own: help (menu 148), minimize and close. Its message map takes
// WM_CLOSE, WM_SYSCOMMAND and the commands of its menus.

#include "CSkinImageSet.h"
#include "framework/CMessageTarget.h"
#include "os/WinGeometry.h"

#include "CRcButton.h"
#include "CSoftShadow.h"

#include <QDialog>
#include <QImage>
#include <QRegion>

#include <array>
#include <memory>

class CLumarchDlg : public QDialog, public CMessageTarget
{
    Q_OBJECT

public:
    enum
    {
        IDD = 102
    };
    // The caption buttons, left to right.
    enum CaptionButton
    {
        CAPTION_HELP,
        CAPTION_MINIMIZE,
        CAPTION_CLOSE,
        CAPTION_COUNT
    };

    // pImages: the application's skin images, not owned; null draws no bands.
    explicit CLumarchDlg(const CSkinImageSet* pImages, QWidget* pParent = nullptr);
    ~CLumarchDlg() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;

    // The window's shape at size sz: the opaque pixels of the top band at the top, those of the
    // bottom band at the bottom and the whole rectangle between; a missing band counts as a
    // full rectangle of its place. The bands are stretched to the width and scaled by dScaleY.
    static QRegion WindowRegion(const QImage& imgTop, const QImage& imgBottom, const QSize& sz,
                                double dScaleY = 1.0);
    // The pixels of img that are not transparent: alpha of at least 128 and not the magenta key.
    static QRegion OpaqueRegion(const QImage& img);

    // The caption button rectangles in client pixels at scale 1: help 823,9 - 841,27, minimize
    // 847,9 - 865,27, close 873,9 - 891,27.
    static CRect CaptionButtonRect(CaptionButton nButton);

    const CRcButton& GetCaptionButton(CaptionButton nButton) const { return *m_buttons[nButton]; }
    int GetCaptionHeight() const { return m_nCaptionHeight; }
    bool IsClosing() const { return m_bClosing; }

protected:
    // Runs once, before the window is first shown.
    virtual BOOL OnInitDialog();
    // WM_CLOSE: ignored while a close is in progress, otherwise ends the dialog.
    void OnClose();

    void setVisible(bool bVisible) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void LoadCaptionImages();
    void DrawBands(QPainter& dc);
    void DrawCaptions(QPainter& dc);
    int ButtonAt(const QPoint& pt) const;
    void ClearHover();
    void OnCaptionButton(CaptionButton nButton);
    void PopUpHelpMenu();
    void ShowHelpTopics();
    QRect Scaled(const CRect& rc) const;
    const QImage* SkinImage(CSkinImageSet::Index nIndex) const;

    const CSkinImageSet* m_pImages;
    std::array<std::unique_ptr<CRcButton>, CAPTION_COUNT> m_buttons;
    // Normal, pressed, disabled and hover image of each caption button; owned here.
    std::array<std::array<QImage, 4>, CAPTION_COUNT> m_buttonImages;
    CSoftShadow m_shadow;
    CRect m_rcClient;
    int m_nCaptionHeight = 0;
    bool m_bInitialized = false;
    bool m_bClosing = false;
};
