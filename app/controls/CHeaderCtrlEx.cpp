#include "CHeaderCtrlEx.h"

#include "HeaderLayout.h"
#include "SkinCatalog.h"
#include "SkinImageFile.h"
#include "framework/GdiFont.h"

#include <QPainter>
#include <QStandardItemModel>

CHeaderCtrlEx::CHeaderCtrlEx(QWidget* pParent)
    : QHeaderView(Qt::Horizontal, pParent), m_penDark(QColor(109, 109, 109)),
      m_penLight(QColor(177, 177, 177)), m_bmpSortDown(SortArrow(false)),
      m_bmpSortUp(SortArrow(true))
{
    m_penDark.setWidth(1);
    m_penLight.setWidth(1);
    m_imgBackground = LoadSkinImage(SkinPath(QStringLiteral("list_head_bg.png")));
    m_imgOnDisc = LoadSkinImage(SkinPath(QStringLiteral("BurnDisc.png")));
    setModel(new QStandardItemModel(this));
    setSectionsClickable(true);
    setHighlightSections(false);
    setFixedHeight(kHeaderHeight);
    setStretchLastSection(false);
}

CHeaderCtrlEx::~CHeaderCtrlEx() = default;

void CHeaderCtrlEx::SetColumns(const QStringList& titles, const QList<int>& widths)
{
    auto* pModel = static_cast<QStandardItemModel*>(model());
    // Clearing drops the old columns, so the new count has to be set before resizeSection can
    // reach them. Titles beyond the end of widths keep the default width.
    pModel->clear();
    pModel->setColumnCount(static_cast<int>(titles.size()));
    pModel->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < titles.size() && i < widths.size(); ++i)
        resizeSection(i, widths[i]);
    viewport()->update();
}

void CHeaderCtrlEx::SetSortKey(int nSortKey)
{
    m_nSortKey = nSortKey;
    viewport()->update();
}

void CHeaderCtrlEx::SetDriveMode(bool bDriveMode)
{
    m_bDriveMode = bDriveMode;
    viewport()->update();
}

QImage CHeaderCtrlEx::SortArrow(bool bUp)
{
    QImage image(kSortArrowSize, kSortArrowSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the ground is cleared before the triangle is drawn.
    image.fill(Qt::transparent);
    QPainter dc(&image);
    dc.setRenderHint(QPainter::Antialiasing);
    dc.setPen(Qt::NoPen);
    dc.setBrush(QColor(64, 64, 64));
    const QPolygonF down{QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)};
    const QPolygonF up{QPointF(4, 10), QPointF(12, 10), QPointF(8, 5)};
    dc.drawPolygon(bUp ? up : down);
    return image;
}

QSize CHeaderCtrlEx::sizeHint() const
{
    return {QHeaderView::sizeHint().width(), kHeaderHeight};
}

void CHeaderCtrlEx::paintEvent(QPaintEvent* /*pEvent*/)
{
    // At the screen's density, so the strip and the captions are not drawn at one pixel and
    // doubled.
    const qreal r = viewport()->devicePixelRatioF();
    QImage buffer(viewport()->size() * r, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(r);
    buffer.fill(Qt::white);
    QPainter dc(&buffer);
    const int nWidth = viewport()->width();
    const int nHeight = viewport()->height();
    if (!m_imgBackground.isNull())
    {
        const QSize szBackground = SkinImageSize(m_imgBackground);
        dc.drawImage(QRectF(0, 0, nWidth + 2, nHeight), m_imgBackground,
                     SkinSourceRect(m_imgBackground, QRectF(0, 0, qMin(30, szBackground.width()),
                                                            szBackground.height())));
    }
    dc.setFont(CreateCellHeightFont(QStringLiteral("Segoe UI"), 17));
    for (int nVisual = 0; nVisual < count(); ++nVisual)
    {
        const int i = logicalIndex(nVisual);
        if (isSectionHidden(i))
            continue;
        const QRect rcItem(sectionViewportPosition(i), 0, sectionSize(i), nHeight);
        if (i >= 1)
        {
            dc.setPen(m_penDark);
            dc.drawLine(rcItem.left(), 1, rcItem.left(), nHeight - 1);
            dc.setPen(m_penLight);
            dc.drawLine(rcItem.left() + 1, 1, rcItem.left() + 1, nHeight - 1);
        }
        const HeaderCell cell =
            LayoutHeaderCell(i, rcItem, m_bDriveMode, m_nSortKey, SkinImageSize(m_imgOnDisc));
        if (cell.bArrow)
            dc.drawImage(cell.rcArrow.topLeft(), cell.bArrowUp ? m_bmpSortUp : m_bmpSortDown);
        if (cell.bOnDisc && !m_imgOnDisc.isNull())
            dc.drawImage(cell.rcOnDisc.topLeft(), m_imgOnDisc);
        if (cell.bText)
        {
            const QString strText = model()->headerData(i, Qt::Horizontal).toString().left(255);
            dc.setPen(Qt::white);
            const QString strShown =
                dc.fontMetrics().elidedText(strText, Qt::ElideRight, cell.rcText.width());
            dc.drawText(cell.rcText,
                        Qt::AlignVCenter | Qt::TextSingleLine |
                            (cell.bCentred && !m_bDriveMode ? Qt::AlignHCenter : Qt::AlignLeft),
                        strShown);
        }
    }
    dc.end();
    QPainter(viewport()).drawImage(0, 0, buffer);
}
