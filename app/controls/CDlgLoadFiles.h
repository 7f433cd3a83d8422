#pragma once
// The loading indicator laid over a pane's list while the main window fills it: a grey vertical
// gradient with the window text in white, centred on one line. It stays at the list's rectangle
// when the list (or the window holding both) moves or resizes. CDlgLoadFilesSrc and
// CDlgLoadFilesDes are the source and destination panes' own.
//
// Owned by its Qt parent (the widget that holds the pane's list); the list is only watched.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class CDlgLoadFiles : public QWidget
{
public:
    // Gradient from the top to the bottom edge, and the background under it.
    static constexpr QRgb kGradientTop = 0xFF9C9C9C;    // RGB(156, 156, 156)
    static constexpr QRgb kGradientBottom = 0xFF828282; // RGB(130, 130, 130)
    static constexpr QRgb kFill = 0xFF9C9C9C;

    // Covers pPane, as a child of pParent (the pane's parent when null).
    explicit CDlgLoadFiles(QWidget* pPane, QWidget* pParent = nullptr);
    ~CDlgLoadFiles() override;

    // The text shown (the template's "Loading files..." until set; the main window sets
    // "Loading files..." or "Loading disc..." from the string table).
    void SetWindowText(const QString& strText);
    QString GetWindowText() const { return m_strText; }

    // The text as it fits nWidth pixels on one line: cut with an ellipsis at its end.
    QString FittedText(int nWidth) const;

    // Moves the window onto the pane's rectangle.
    void FollowPane();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QPointer<QWidget> m_pPane;
    QString m_strText;
};
