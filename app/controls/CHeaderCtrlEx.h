#pragma once
// The column header of both lists in the report view: 31 pixels high, the dark skin strip,
// white titles, two-tone separators, the on-disc icon over column 3 and the sort arrow over the
// sorted column. The owner tells it the pane's sort key and whether the source list shows My
// Computer (drive mode).

#include <QHeaderView>
#include <QImage>
#include <QPen>

class CHeaderCtrlEx : public QHeaderView
{
public:
    explicit CHeaderCtrlEx(QWidget* pParent = nullptr);
    ~CHeaderCtrlEx() override;

    // The header's own column titles and widths (the list's columns).
    void SetColumns(const QStringList& titles, const QList<int>& widths);
    void SetSortKey(int nSortKey);
    int GetSortKey() const { return m_nSortKey; }
    void SetDriveMode(bool bDriveMode);
    bool IsDriveMode() const { return m_bDriveMode; }

    // The 16 x 16 sort arrows: a dark triangle on transparent ground.
    static QImage SortArrow(bool bUp);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QPen m_penDark;
    QPen m_penLight;
    QImage m_bmpSortDown;
    QImage m_bmpSortUp;
    QImage m_imgBackground;
    QImage m_imgOnDisc;
    int m_nSortKey = 2;
    bool m_bDriveMode = false;
};
