#include "DialogLook.h"

#include "CMsgDlg.h"
#include "SkinImageFile.h"
#include "CSkinDialog.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>

void SetIconPiece(CSkinDialog& dlg, const QImage& icon, const QWidget* pPlace)
{
    if (icon.isNull() || !pPlace)
        return;
    // In the icon's logical size, at its density.
    const QSize sz = SkinImageSize(icon);
    QImage piece(icon.size(), QImage::Format_RGB32);
    piece.setDevicePixelRatio(icon.devicePixelRatio());
    piece.fill(QColor(240, 240, 240));
    QPainter(&piece).drawImage(0, 0, icon);
    dlg.SetStuff(piece, {{CRect::FromQRect(QRect(pPlace->pos(), sz)),
                          CRect(0, 0, sz.width(), sz.height())}});
}

int CentreMessageOnIcon(QLabel* pMessage, const QString& strText, const QWidget* pIconPlace,
                        const QImage& icon)
{
    const QFontMetrics fm(pMessage->font());
    const int nTextHeight = fm.boundingRect(QRect(0, 0, pMessage->width(), 10000),
                                            Qt::AlignLeft | Qt::TextWordWrap, strText)
                                .height();
    const int nIconHeight = icon.isNull() ? pIconPlace->height() : SkinImageSize(icon).height();
    const int nTop = std::max(CMsgDlg::s_nMessageMargin,
                              CMsgDlg::MessageTop(pIconPlace->y(), nIconHeight, nTextHeight));
    pMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pMessage->setGeometry(pMessage->x(), nTop, pMessage->width(),
                          std::max(pMessage->height(), nTextHeight));
    return nTop + nTextHeight;
}

void KeepButtonsBelowMessage(QWidget* pDlg, int nTextBottom,
                             std::initializer_list<QWidget*> buttons)
{
    // Starting from the dialog's height means that, with an empty list, the text is kept a margin
    // above the bottom edge instead.
    int nButtonsTop = pDlg->height();
    for (const QWidget* pButton : buttons)
        nButtonsTop = std::min(nButtonsTop, pButton->y());
    // Positive when the text reaches into the margin above the highest button. All buttons move by
    // this same amount, which keeps their arrangement.
    const int nOverlap = nTextBottom - (nButtonsTop - CMsgDlg::s_nMessageMargin);
    if (nOverlap <= 0)
        return;
    pDlg->setFixedSize(pDlg->width(), pDlg->height() + nOverlap);
    for (QWidget* pButton : buttons)
        pButton->move(pButton->x(), pButton->y() + nOverlap);
}

void SetStaticLook(QPalette* pDC, QWidget* pWnd, const QFont& font)
{
    pWnd->setFont(font);
    pDC->setColor(QPalette::WindowText, QColor(70, 70, 70));
}
