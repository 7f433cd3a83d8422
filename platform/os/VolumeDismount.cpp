/*
 * Turns a device path into a UDisks2 object path, asks that object over the system bus for its
 * mount points, and calls Unmount once if there are any. Both calls block the calling thread, each
 * for up to ten seconds. A failed step ends the work with false, so the result does not tell
 * "nothing mounted" from a refusal.
 */
#include "VolumeDismount.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QVariantMap>

namespace os
{

namespace
{

constexpr int kUDisksTimeoutMs = 10000;
const char kUDisksService[] = "org.freedesktop.UDisks2";
const char kFilesystem[] = "org.freedesktop.UDisks2.Filesystem";

} // namespace

QString UDisksBlockObjectPath(const QString& strDevice)
{
    // Empty when the path does not exist; the given text is then used unresolved.
    const QString strCanonical = QFileInfo(strDevice).canonicalFilePath();
    const QString strPath = strCanonical.isEmpty() ? strDevice : strCanonical;
    if (!strPath.startsWith(QLatin1String("/dev/")) || strPath.size() <= 5)
        return QString();
    const QByteArray name = strPath.mid(5).toUtf8();
    QString strObject = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
    for (const char c : name)
    {
        // For example, dm-0 becomes dm_2d0. The underscore is escaped too, as _5f, which keeps
        // different names from meeting in one object path.
        const bool bPlain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (bPlain)
            strObject += QLatin1Char(c);
        else
            strObject +=
                QStringLiteral("_%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
    return strObject;
}

bool DismountVolume(const QString& strDevice)
{
    const QString strObject = UDisksBlockObjectPath(strDevice);
    if (strObject.isEmpty())
        return false;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    // Only a mounted file system is asked to unmount: MountPoints is an array of byte strings.
    QDBusMessage get = QDBusMessage::createMethodCall(
        QLatin1String(kUDisksService), strObject, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QLatin1String(kFilesystem) << QStringLiteral("MountPoints");
    const QDBusMessage points = bus.call(get, QDBus::Block, kUDisksTimeoutMs);
    if (points.type() != QDBusMessage::ReplyMessage || points.arguments().isEmpty())
        return false;
    // Get answers with a variant; Qt leaves the array of byte arrays inside it as a raw
    // QDBusArgument, to be read element by element.
    const QDBusArgument arg =
        points.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    int nMounts = 0;
    arg.beginArray();
    while (!arg.atEnd())
    {
        QByteArray point;
        // The value is not used, but extracting it moves the cursor on; without that atEnd() would
        // not become true.
        arg >> point;
        ++nMounts;
    }
    arg.endArray();
    if (nMounts == 0)
        return false;
    QDBusMessage unmount =
        QDBusMessage::createMethodCall(QLatin1String(kUDisksService), strObject,
                                       QLatin1String(kFilesystem), QStringLiteral("Unmount"));
    // Unmount takes a dictionary of options, which has to be sent even when empty for the
    // signature to match.
    unmount << QVariantMap();
    const QDBusMessage reply = bus.call(unmount, QDBus::Block, kUDisksTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace os
