#pragma once
// The translucent window a CSoftShadow draws into, and the X11 compositing query.

#include <QImage>
#include <QWidget>

namespace glazery
{

class CShadowWindow : public QWidget
{
public:
    explicit CShadowWindow(QWidget* pOwner);
    void SetImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QImage m_image;
};

// The layered-window update: position, size and pixels of a shadow window at once.
void UpdateShadowWindow(QWidget* hShadowWnd, const QPoint& pt, const QImage& image);
// True when a compositing manager owns the _NET_WM_CM_S<screen> selection of the X display.
bool CompositingManagerRunning();

} // namespace glazery
