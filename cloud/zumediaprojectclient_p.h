#pragma once

// What the source files of ZuMediaProjectClient share; nothing else
// includes this header.

#include "cloud/zumediaprojectbuddy.h"

#include <QString>
#include <QStringList>

class ZuMediaProjectClient;

namespace mediaprojectclient {

// The largest local project file the client reads.
constexpr qint64 kMaxProjectFileBytes = 256 * 1024 * 1024;

// Asks the service for the user's quota and fills the record (marked
// loaded); false when the reply holds none.
bool fetchQuota(ZuMediaProjectClient& client, quint64 userId, ZuMediaProjectBuddy::Quota& quota);

// The clip suffixes and "flac", each with a leading ".".
QStringList mediaSuffixes();
// The first of the suffixes the name ends with, or empty.
QString firstMediaSuffix(const QString& name, const QStringList& suffixes);

} // namespace mediaprojectclient
