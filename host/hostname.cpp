/*
 * Supplies the fixed host name, built as a compile-time string literal.
 */
#include "host/hostname.h"

QString hostName()
{
    return QStringLiteral("Mox3HostName");
}
