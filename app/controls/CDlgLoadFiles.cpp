#include "CDlgLoadFiles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace
{
// The text of dialog template 165.
const char* const kTemplateText = "Loading files...";
} // namespace

CDlgLoadFiles::CDlgLoadFiles(QWidget* pPane, QWidget* pParent)
    : QWidget(pParent ? pParent : (pPane ? pPane->parentWidget() : nullptr)), m_pPane(pPane),
      m_strText(QString::fromLatin1(kTemplateText))
{
    // Every pixel is painted: nothing of the parent needs to show through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The pane and every widget between it and this window's parent: moving any of them moves
    // the pane's rectangle here.
    for (QWidget* pWidget = m_pPane; pWidget; pWidget = pWidget->parentWidget())
    {
        pWidget->installEventFilter(this);
        if (pWidget == parentWidget())
            break;
    }
    FollowPane();
}

CDlgLoadFiles::~CDlgLoadFiles() = default;

void CDlgLoadFiles::SetWindowText(const QString& strText)
{
    m_strText = strText;
    update();
}

QString CDlgLoadFiles::FittedText(int nWidth) const
{
    return fontMetrics().elidedText(m_strText, Qt::ElideRight, nWidth, Qt::TextSingleLine);
}

void CDlgLoadFiles::FollowPane()
{
    if (!m_pPane || !parentWidget())
        return;
    const QPoint ptTopLeft = m_pPane->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(QRect(ptTopLeft, m_pPane->size()));
    raise();
}

bool CDlgLoadFiles::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type nType = pEvent->type();
    if (pWatched != this && (nType == QEvent::Move || nType == QEvent::Resize ||
                             nType == QEvent::Show || nType == QEvent::LayoutRequest))
        FollowPane();
    return QWidget::eventFilter(pWatched, pEvent);
}

void CDlgLoadFiles::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    const QRect rc = rect();
    painter.fillRect(rc, QColor::fromRgb(kFill));
    // 90 degrees: from the top edge down to the bottom edge.
    QLinearGradient gradient(rc.topLeft(), rc.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgb(kGradientTop));
    gradient.setColorAt(1, QColor::fromRgb(kGradientBottom));
    painter.fillRect(rc, gradient);
    painter.setPen(Qt::white);
    // One line, centred both ways, no mnemonic underlining of "&".
    painter.drawText(rc, Qt::AlignCenter | Qt::TextSingleLine, FittedText(rc.width()));
}
