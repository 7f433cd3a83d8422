#pragma once
// The conflict dialog's icon and new-side picture as painted, in device pixels, for the pixel
// tests at one and at twice the density. The photo is a gradient across, so every device column
// of its picture has a colour of its own.

#include "CFileConflictDlg.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "engine/EngineTestSupport.h"
#include "support/WidgetPixels.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

struct ConflictPieces
{
    qreal dRatio = 0;
    QImage icon;    // the icon's place, at the icon's size
    QImage picture; // the new side's picture place
};

// The photo fills the picture place (its proportions are the place's).
inline void WriteGradientPhoto(const QString& strPath)
{
    QImage photo(472, 380, QImage::Format_RGB32);
    for (int x = 0; x < photo.width(); ++x)
        for (int y = 0; y < photo.height(); ++y)
            photo.setPixel(x, y, qRgb(x * 255 / 471, 255 - x * 255 / 471, 128));
    enginetest::WriteFile(strPath, QByteArray());
    ASSERT_TRUE(photo.save(strPath, "JPEG", 100));
}

inline void GrabConflictPieces(CFileNode* pNew, CFileNode* pOld, ConflictPieces& pieces)
{
    CFileConflictDlg dlg(nullptr, pNew, pOld, CONFLICT_MODE_NAME, false, QStringLiteral("dvd"));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QImage grab = pixels::Grab(&dlg);
    pieces.dRatio = qreal(grab.width()) / dlg.width();
    const qreal r = pieces.dRatio;
    const QImage icon = LoadSkinImage(SkinPath(QStringLiteral("icon_warring.png")), r);
    pieces.icon = grab.copy(QRect(dlg.GetIconPlace()->pos() * r, icon.size()));
    const QWidget* pPlace = dlg.GetNewPicturePlace();
    pieces.picture = grab.copy(QRect(pPlace->pos() * r, pPlace->size() * r))
                         .convertToFormat(QImage::Format_RGB32);
    dlg.close();
}

// The icon is the skin's image for the density, pixel for pixel over the dialog's grey, and the
// picture keeps a column of its own for every device column of its place.
inline void ExpectConflictPieces(const ConflictPieces& pieces)
{
    QImage icon = LoadSkinImage(SkinPath(QStringLiteral("icon_warring.png")), pieces.dRatio);
    ASSERT_FALSE(icon.isNull());
    icon.setDevicePixelRatio(1.0);
    QImage expected(icon.size(), QImage::Format_RGB32);
    expected.fill(QColor(240, 240, 240));
    QPainter(&expected).drawImage(0, 0, icon);
    EXPECT_TRUE(pixels::SameImage(pieces.icon, expected, 1));

    const QImage& picture = pieces.picture;
    ASSERT_FALSE(picture.isNull());
    const int y = picture.height() / 2;
    int nChanges = 0;
    for (int x = 1; x < picture.width(); ++x)
        nChanges += picture.pixel(x, y) != picture.pixel(x - 1, y) ? 1 : 0;
    EXPECT_GT(nChanges, picture.width() * 8 / 10);
}
