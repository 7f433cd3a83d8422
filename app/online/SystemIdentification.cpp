/*
 * Reads the identifier the installer stored and tells whether a 32-bit build runs on a 64-bit
 * kernel. The decision is kept apart from the uname call, so it can be asked for other word sizes
 * and machine names.
 */
#include "SystemIdentification.h"

#include "os/Registry.h"

#include <QStringList>

#include <sys/utsname.h>

QString GetInstallationId()
{
    return os::RegQueryLumarchValue(QStringLiteral("Identification")).value_or(QString());
}

bool IsWow64For(int nProcessBits, const QString& strMachine)
{
    static const QStringList s_64BitMachines = {
        QStringLiteral("x86_64"),  QStringLiteral("aarch64"), QStringLiteral("ia64"),
        QStringLiteral("ppc64"),   QStringLiteral("ppc64le"), QStringLiteral("s390x"),
        QStringLiteral("riscv64"), QStringLiteral("mips64"),  QStringLiteral("sparc64")};
    // The name must match exactly; one outside the list, such as "i686", gives false.
    return nProcessBits == 32 && s_64BitMachines.contains(strMachine);
}

bool IsWow64()
{
    struct utsname name
    {
    };
    if (::uname(&name) != 0)
        return false;
    return IsWow64For(static_cast<int>(sizeof(void*) * 8), QString::fromLatin1(name.machine));
}
