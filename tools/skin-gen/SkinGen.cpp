// Draws every image of the skin catalogue into the skin folder given on the command line, and
// the images the list also loads from the program folder into that folder. With --sheet FILE it
// also writes a contact sheet of the whole skin. Run by the build on the offscreen platform.

#include "SkinArt.h"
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

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString strSheet;
    const qsizetype nSheet = args.indexOf(QStringLiteral("--sheet"));
    if (nSheet >= 0 && nSheet + 1 < args.size())
    {
        strSheet = args.at(nSheet + 1);
        args.remove(nSheet, 2);
    }
    if (args.isEmpty() || args.size() > 2)
    {
        std::fprintf(stderr, "usage: lumarch_skin_gen SKINDIR [PROGRAMDIR] [--sheet FILE]\n");
        return 2;
    }
    const QString strSkin = args.at(0);
    const QString strProgram = args.size() > 1 ? args.at(1) : QString();
    if (!QDir().mkpath(strSkin) || (!strProgram.isEmpty() && !QDir().mkpath(strProgram)))
        return Fail(QStringLiteral("cannot make the output folders"));

    QHash<QString, QImage> drawn;
    for (const SkinImage& entry : SkinImages())
    {
        const QImage img = skin::DrawSkinImage(entry);
        if (img.isNull())
            return Fail(QStringLiteral("no picture for %1").arg(entry.m_strName));
        if (img.width() != entry.m_nWidth || img.height() != entry.m_nHeight)
            return Fail(QStringLiteral("%1 drawn at the wrong size").arg(entry.m_strName));
        if (!Save(img, strSkin, entry.m_strName))
            return Fail(QStringLiteral("cannot write %1").arg(entry.m_strName));
        if (entry.m_bBesideProgram && !strProgram.isEmpty() &&
            !Save(img, strProgram, entry.m_strName))
            return Fail(QStringLiteral("cannot write %1 beside the program").arg(entry.m_strName));
        drawn.insert(entry.m_strName, img);
    }
    if (!strSheet.isEmpty() && !skin::ContactSheet(drawn).save(strSheet, "PNG"))
        return Fail(QStringLiteral("cannot write the sheet %1").arg(strSheet));
    return 0;
}
