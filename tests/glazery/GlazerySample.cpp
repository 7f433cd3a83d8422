// A sample skinned dialog with an owner-drawn context menu open, for looking at the skin on a
// real X server: glazery_sample [SCREENSHOT.png] saves the screen around it and quits.

#include "CCheckBoxEx.h"
#include "CMenuEx.h"
#include "CSkinDialog.h"
#include "framework/CResourceModule.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace
{

// Places its controls at fixed coordinates and hands its background pieces to the skin at each
// paint. The controls are children of the dialog, which deletes them.
class CSampleDialog : public CSkinDialog
{
public:
    CSampleDialog() : CSkinDialog(500, nullptr)
    {
        setWindowTitle(QStringLiteral("Erase disc"));
        resize(440, 236);
        auto* pText =
            new QLabel(QStringLiteral("All data on the disc in writer sr0 will be erased.\n"
                                      "Choose how thoroughly the disc should be erased."),
                       this);
        pText->setGeometry(60, 14, 360, 40);
        auto* pQuick = new CCheckBoxEx(this);
        pQuick->setText(QStringLiteral("Quick erase"));
        pQuick->setGeometry(60, 70, 200, 16);
        pQuick->LoadImageW();
        // One box is checked and the other is not, so both looks can be seen at once.
        pQuick->SetState(1);
        auto* pVerify = new CCheckBoxEx(this);
        pVerify->setText(QStringLiteral("Eject the disc when done"));
        pVerify->setGeometry(60, 94, 220, 16);
        pVerify->LoadImageW();
        auto* pErase = new QPushButton(QStringLiteral("Erase"), this);
        pErase->setGeometry(240, 150, 88, 26);
        auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
        pCancel->setGeometry(336, 150, 88, 26);
        connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    }

    // The pieces are registered before the base class paints, since its OnPaint is what draws
    // them.
    void OnPaint() override
    {
        // A framed disc picture as a background piece, and a rule above the buttons.
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(QColor(240, 240, 240));
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(150, 150, 150));
        painter.setBrush(QColor(250, 250, 250));
        // The half-pixel coordinates centre the one pixel wide outline on whole pixels. This
        // circle runs from 2.5 to 37.5 and the inner one from 15.5 to 24.5, so both have their
        // centre at 20.
        painter.drawEllipse(QRectF(2.5, 2.5, 35, 35));
        painter.setBrush(QColor(127, 182, 19));
        painter.drawEllipse(QRectF(15.5, 15.5, 9, 9));
        // The painter must let go of the picture before it is handed on.
        painter.end();
        // The first rectangle is the place in the dialog and the second the part of the picture.
        // Both are 40 by 40, so nothing is scaled.
        SetStuff(picture, {{CRect(10, 38, 50, 78), CRect(0, 0, 40, 40)}});
        // Without this, each repaint would add one more rule to the list. At a width of 440 the
        // rule runs from 12 to 428.
        m_lines.clear();
        SetLinePoint(CPoint(12, 166), CPoint(width() - 12, 166));
        CSkinDialog::OnPaint();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString strShot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    // Declared before the dialog and the menu, so it is destroyed after both.
    CResourceModule module;
    if (!module.Load(QStringLiteral(GLAZERY_TEST_RES_MODULE)))
        return 1;
    CResourceModule::SetCurrent(&module);

    CSampleDialog dlg;
    dlg.show();

    CMenuEx menu;
    menu.LoadMenuEx(101);
    // The delay gives the dialog time to reach its place on the screen, from which the menu's
    // position is taken. popup returns at once, so the event loop goes on running.
    QTimer::singleShot(300, &dlg,
                       [&]
                       {
                           menu.popup(dlg.mapToGlobal(QPoint(250, 70)));
                           // value(0) gives null for an empty menu, where at(0) would fail.
                           menu.setActiveAction(menu.actions().value(0));
                       });
    if (!strShot.isEmpty())
    {
        // Fires 600 ms after the menu opens, which leaves time for it to be painted.
        QTimer::singleShot(
            900, &dlg,
            [&]
            {
                const QRect rc =
                    dlg.frameGeometry().united(menu.geometry()).adjusted(-24, -24, 24, 24);
                QScreen* pScreen = dlg.screen();
                // Window 0 stands for the whole screen, so the dialog, its frame and the separate
                // menu window all appear in the picture.
                pScreen->grabWindow(0, rc.x(), rc.y(), rc.width(), rc.height()).save(strShot);
                app.quit();
            });
    }
    return app.exec();
}
