#include "DiscDialogText.h"

#include "framework/CResourceModule.h"

#include "CSkinDialog.h"

#include <QPainter>
#include <QWidget>

QString DiscDialogText(UINT nDialog, UINT nControl, const char* pszDefault)
{
    const CResourceModule* pModule = CResourceModule::GetCurrent();
    const QString strText = pModule ? pModule->GetDialogText(nDialog, nControl) : QString();
    return strText.isEmpty() ? QString::fromUtf8(pszDefault) : strText;
}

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
