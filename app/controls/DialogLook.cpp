#include "DialogLook.h"

#include "CSkinDialog.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

void SetIconPiece(CSkinDialog& dlg, const QImage& icon, const QWidget* pPlace)
{
    if (icon.isNull() || !pPlace)
        return;
    QImage piece(icon.size(), QImage::Format_RGB32);
    piece.fill(QColor(240, 240, 240));
    QPainter(&piece).drawImage(0, 0, icon);
    dlg.SetStuff(piece, {{CRect::FromQRect(QRect(pPlace->pos(), icon.size())),
                          CRect(0, 0, icon.width(), icon.height())}});
}

void SetStaticLook(QPalette* pDC, QWidget* pWnd, const QFont& font)
{
    pWnd->setFont(font);
    pDC->setColor(QPalette::WindowText, QColor(70, 70, 70));
}
