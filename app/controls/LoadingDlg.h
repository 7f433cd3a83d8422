#pragma once
// The spinning loading window: a borderless, per-pixel transparent window the main window shows
// centred on itself while a long operation keeps the user waiting. Frames LOADING_1.png to
// LOADING_8.png of the skin run every 100 ms; a frame that cannot be loaded starts the round
// again at 1. It is created hidden with the main window and lives as long as it.

#include "framework/CMessageTarget.h"
#include "os/WinTypes.h"

#include <QImage>
#include <QWidget>

#include <memory>

class LoadingDlg : public QWidget, public CMessageTarget
{
    Q_OBJECT

public:
    static constexpr UINT s_nFrameTimer = 1;
    static constexpr UINT s_nDelayTimer = 2;
    static constexpr UINT s_nFramePeriod = 100;
    // How long an operation runs before the window shows.
    static constexpr UINT s_nDefaultDelay = 5000;

    LoadingDlg();
    ~LoadingDlg() override;

    // Creates the window, hidden, owned by pOwner (which deletes it), sized by the first frame.
    static LoadingDlg* CreateWnd(QWidget* pOwner);

    // Shows the window and runs the animation from frame 1; nothing while stopped.
    void Start();
    // Stops the animation and hides the window.
    void Stop();
    // At the start of an operation: clears the stopped state and starts the window after
    // nDelay milliseconds unless Stop came first. Operations shorter than that show nothing.
    void StartDelayed(UINT nDelay = s_nDefaultDelay);
    // The owner moved: centre the window on it again while it is shown.
    void CenterOnOwner();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int m_bStopped = 1;

protected:
    // Loads the next frame of the round.
    void NextFrame();
    void paintEvent(QPaintEvent* pEvent) override;

    std::unique_ptr<QImage> m_pFrame;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrame = 1;
};
