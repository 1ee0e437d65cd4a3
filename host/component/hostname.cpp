/*
 * Answers a fixed string laid out at compile time, without allocating.
 */
#include "host/component/hostname.h"

QString hostName()
{
    return QStringLiteral("Mox3HostName");
}
