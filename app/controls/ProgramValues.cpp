/*
 * Holds the display values and fonts shared across the program. The accessors return references to
 * statics built on first use, so callers assign through them, and until CreateSharedFonts has run
 * the four fonts are default-constructed ones.
 */
#include "controls/ProgramValues.h"

#include "framework/GdiFont.h"

bool g_bClassicWindows = false;
double g_dScaleX = 1.0;
double g_dScaleY = 1.0;
QFont* g_pPathFont = nullptr;

QString& g_strLangCode()
{
    static QString s_strLangCode;
    return s_strLangCode;
}

QString& g_strUiFace()
{
    static QString s_strUiFace;
    return s_strUiFace;
}

QFont& g_fontMessage()
{
    static QFont s_font;
    return s_font;
}

QFont& g_fontText()
{
    static QFont s_font;
    return s_font;
}

QFont& g_fontTextBold()
{
    static QFont s_font;
    return s_font;
}

QFont& g_fontTitle()
{
    static QFont s_font;
    return s_font;
}

QString SharedFontFace(bool bClassic)
{
    return bClassic ? QStringLiteral("Tahoma") : QStringLiteral("Segoe UI");
}

void CreateSharedFonts(bool bClassic)
{
    InstallFontSubstitutions();
    const QString strFace = SharedFontFace(bClassic);
    // Takes the first height for the classic look and the second otherwise: make(18, 22, 400)
    // gives Tahoma at 18 or Segoe UI at 22.
    auto make = [&](int nClassic, int nOther, int nWeight)
    {
        QFont font = CreateCellHeightFont(strFace, bClassic ? nClassic : nOther, nWeight);
        // ClearType quality.
        font.setStyleStrategy(QFont::PreferAntialias);
        return font;
    };
    g_fontMessage() = make(18, 22, 400);
    g_fontText() = make(16, 18, 400);
    g_fontTextBold() = make(16, 18, 600);
    g_fontTitle() = make(23, 28, 400);
}
