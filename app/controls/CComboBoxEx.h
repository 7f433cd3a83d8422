#pragma once
// A combo box with images whose entry texts may be longer than the box is wide (the writer list:
// a drive's vendor, model and revision). The chosen entry is drawn elided in the middle, so both
// the start of the name and the drive letter at its end stay readable, and the whole text is the
// box's tooltip then; the drop-down list is as wide as its longest entry.

#include <QComboBox>

class CComboBoxEx : public QComboBox
{
    Q_OBJECT

public:
    explicit CComboBoxEx(QWidget* pParent = nullptr);

    // The chosen entry's text as the box shows it.
    QString DisplayedText() const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    int TextRoom() const;
    void UpdateToolTip();
};
