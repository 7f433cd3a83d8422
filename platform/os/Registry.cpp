#include "Registry.h"

#include <QSettings>

namespace os
{

std::optional<QString> RegQueryLumarchValue(const QString& strName)
{
    // System scope only: a value in the user's own settings must not stand in for the
    // installer's.
    const QSettings settings(QSettings::SystemScope, QStringLiteral("Zel Corporation"),
                             QStringLiteral("Lumarch"));
    const QVariant value = settings.value(strName);
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace os
