// Draws every image of the skin catalogue into the skin folder given on the command line, and
// the images the list also loads from the program folder into that folder, each once at its
// catalogue size and once drawn at twice the size as NAME@2x.png. With --sheet FILE it
// also writes a contact sheet of the whole skin. With --icons DIR NAME it writes the program's
// icon set for the desktop instead. Run by the build on the offscreen platform.

#include "SkinArt.h"
#include "SkinPaint.h"
#include "SkinSheet.h"

#include "controls/SkinCatalog.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>

#include <cstdio>

namespace
{

int Fail(const QString& strMessage)
{
    std::fprintf(stderr, "skin-gen: %s\n", qPrintable(strMessage));
    return 1;
}

bool Save(const QImage& img, const QString& strFolder, const QString& strName)
{
    return img.save(strFolder + QLatin1Char('/') + strName, "PNG");
}

// The about box's logo at every size of the desktop's icon theme, DIR/NxN/apps/NAME.png.
int WriteIconSet(const QString& strDir, const QString& strName)
{
    const SkinImage* pLogo = FindSkinImage(QStringLiteral("about_logo.png"));
    if (!pLogo)
        return Fail(QStringLiteral("the catalogue has no about_logo.png"));
    for (const int nSize : {16, 22, 24, 32, 48, 64, 128, 256})
    {
        SkinImage entry = *pLogo;
        entry.m_nWidth = entry.m_nHeight = nSize;
        const QImage img = skin::DrawSkinImage(entry);
        const QString strFolder = QStringLiteral("%1/%2x%2/apps").arg(strDir).arg(nSize);
        if (img.isNull() || !QDir().mkpath(strFolder) ||
            !Save(img, strFolder, strName + QStringLiteral(".png")))
            return Fail(QStringLiteral("cannot write the %1 pixel icon").arg(nSize));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("--icons"))
        return WriteIconSet(args.at(1), args.at(2));
    QString strSheet;
    const qsizetype nSheet = args.indexOf(QStringLiteral("--sheet"));
    if (nSheet >= 0 && nSheet + 1 < args.size())
    {
        strSheet = args.at(nSheet + 1);
        args.remove(nSheet, 2);
    }
    if (args.isEmpty() || args.size() > 2)
    {
        std::fprintf(stderr, "usage: lumarch_skin_gen SKINDIR [PROGRAMDIR] [--sheet FILE]\n"
                             "       lumarch_skin_gen --icons DIR NAME\n");
        return 2;
    }
    const QString strSkin = args.at(0);
    const QString strProgram = args.size() > 1 ? args.at(1) : QString();
    if (!QDir().mkpath(strSkin) || (!strProgram.isEmpty() && !QDir().mkpath(strProgram)))
        return Fail(QStringLiteral("cannot make the output folders"));

    QHash<QString, QImage> drawn;
    for (const int nScale : {1, 2})
    {
        skin::SetDrawScale(nScale);
        for (const SkinImage& entry : SkinImages())
        {
            const QString strName = nScale == 1 ? entry.m_strName : SkinDoubleName(entry.m_strName);
            const QImage img = skin::DrawSkinImage(entry);
            if (img.isNull())
                return Fail(QStringLiteral("no picture for %1").arg(strName));
            if (img.width() != entry.m_nWidth * nScale || img.height() != entry.m_nHeight * nScale)
                return Fail(QStringLiteral("%1 drawn at the wrong size").arg(strName));
            if (!Save(img, strSkin, strName))
                return Fail(QStringLiteral("cannot write %1").arg(strName));
            if (entry.m_bBesideProgram && !strProgram.isEmpty() && !Save(img, strProgram, strName))
                return Fail(QStringLiteral("cannot write %1 beside the program").arg(strName));
            if (nScale == 1)
                drawn.insert(entry.m_strName, img);
        }
    }
    skin::SetDrawScale(1);
    if (!strSheet.isEmpty() && !skin::ContactSheet(drawn).save(strSheet, "PNG"))
        return Fail(QStringLiteral("cannot write the sheet %1").arg(strSheet));
    return 0;
}
