/*
 * Draws the chosen entry shortened to the room the style leaves, and offers the full text as a
 * tooltip when it was shortened. Painting and UpdateToolTip both use DisplayedText, which takes
 * its width from TextRoom, so the two agree. A change of entry, entry data, size, font or style
 * brings the tooltip up to date.
 */
#include "CComboBoxEx.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

CComboBoxEx::CComboBoxEx(QWidget* pParent) : QComboBox(pParent)
{
    view()->setTextElideMode(Qt::ElideMiddle);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { UpdateToolTip(); });
    // Covers a new text for the current entry, where the index stays the same.
    connect(model(), &QAbstractItemModel::dataChanged, this, [this] { UpdateToolTip(); });
}

int CComboBoxEx::TextRoom() const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect rcField =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // The label leaves the icon and a small gap on its left, as the style draws it.
    int nRoom = rcField.width() - 2;
    // A field of 120 pixels with a 16-pixel icon leaves 120 - 2 - 20 = 98 for the text.
    if (!opt.currentIcon.isNull())
        nRoom -= opt.iconSize.width() + 4;
    return std::max(nRoom, 0);
}

QString CComboBoxEx::DisplayedText() const
{
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, TextRoom());
}

void CComboBoxEx::showPopup()
{
    int nWidest = 0;
    for (int i = 0; i < count(); ++i)
        nWidest =
            std::max(nWidest, view()->sizeHintForIndex(model()->index(i, modelColumn())).width());
    // Worked out at each opening, before the base class shows the list, so entries added since the
    // last time count.
    view()->setMinimumWidth(std::max(width(), nWidest + 2 * view()->frameWidth()));
    QComboBox::showPopup();
}

void CComboBoxEx::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    // initStyleOption has put in the full text, so it is replaced before the label is drawn.
    opt.currentText = DisplayedText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void CComboBoxEx::resizeEvent(QResizeEvent* pEvent)
{
    QComboBox::resizeEvent(pEvent);
    UpdateToolTip();
}

void CComboBoxEx::changeEvent(QEvent* pEvent)
{
    QComboBox::changeEvent(pEvent);
    if (pEvent->type() == QEvent::FontChange || pEvent->type() == QEvent::StyleChange)
        UpdateToolTip();
}

void CComboBoxEx::UpdateToolTip()
{
    const QString strText = currentText();
    setToolTip(DisplayedText() == strText ? QString() : strText);
}
