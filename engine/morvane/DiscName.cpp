#include "DiscName.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace morvane
{

QString DiscNameText(const char* pszName)
{
    if (!pszName)
        return QString();
    const QByteArrayView name(pszName);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString strName = decoder.decode(name);
    if (decoder.hasError())
        strName = QString::fromLatin1(name);
    return strName;
}

} // namespace morvane
