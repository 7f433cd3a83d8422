#pragma once
// An empty home of a test's own: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into a temporary
// folder while it lives, so the real home's pictures, settings and saved compilations never take
// part; the old values come back when it goes.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <array>
#include <utility>

class TempHome
{
public:
    TempHome()
    {
        for (auto& [pszName, saved] : m_saved)
            saved = std::make_pair(qEnvironmentVariableIsSet(pszName), qgetenv(pszName));
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", Path("/.config").toUtf8());
        qputenv("XDG_DATA_HOME", Path("/.local/share").toUtf8());
    }
    ~TempHome()
    {
        for (const auto& [pszName, saved] : m_saved)
        {
            if (saved.first)
                qputenv(pszName, saved.second);
            else
                qunsetenv(pszName);
        }
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // A path below the home, pszBelow starting with '/'.
    QString Path(const char* pszBelow) const { return m_dir.path() + QLatin1String(pszBelow); }

private:
    QTemporaryDir m_dir;
    std::array<std::pair<const char*, std::pair<bool, QByteArray>>, 3> m_saved{
        {{"HOME", {}}, {"XDG_CONFIG_HOME", {}}, {"XDG_DATA_HOME", {}}}};
};
