#pragma once

// What the source files of ZuMediaProjectClient share; nothing else
// includes this header.

#include "cloud/zumediaprojectbuddy.h"

#include <QString>
#include <QStringList>

class ZuMediaProject;
class ZuMediaProjectClient;

namespace mediaprojectclient {

// The largest local project file the client reads.
constexpr qint64 kMaxProjectFileBytes = 256 * 1024 * 1024;

// Asks the service for the user's quota and fills the record (marked
// loaded); false when the reply holds none.
bool fetchQuota(ZuMediaProjectClient& client, quint64 userId, ZuMediaProjectBuddy::Quota& quota);

// What moveAside adds to the name of a file it keeps beside its place
// ("<file><suffix>", then "<file><suffix>.2" and up): another account's
// saved work (".saved-by-<account>"), a copy that did not read, and the
// older file of a synchronisation that could not write it.
constexpr char kSavedBySuffix[] = ".saved-by-";
constexpr char kUnreadableSuffix[] = ".unreadable";
constexpr char kBeforeSyncSuffix[] = ".before-sync";
// Free names tried beside a file: the suffix, then the suffix with ".2" and up.
constexpr int kAsideNameTries = 100;

// The folder of media of no other type, beside the clips' media folders,
// and the suffix of a file's compressed form on the service.
constexpr char kOtherMediaFolder[] = "media";
constexpr char kFlacSuffix[] = ".flac";

// A media file a document names ("audio/<member>/take.wav", or with the
// project folder before it) as a path relative to the project folder: below
// one of its media folders, the whole path strictly below the root; empty
// otherwise.
QString confinedMediaName(const QString& root, const QString& folder, const QString& name);

// The path cut before its last "." with the suffix appended.
QString withSuffix(const QString& path, const char* suffix);

// The file of the project folder's trash that stands for the media file
// "<relative>" (a path below the folder): of the files moved to its place,
// the last one; empty when there is none.
QString lastTrashedFile(const QString& root, const QString& folder, const QString& relative);

// The project a local project file holds, read through the project
// controller's cipher; null when it does not read.
ZuMediaProject* readProjectFile(const QString& path);

// The clip suffixes and "flac", each with a leading ".".
QStringList mediaSuffixes();
// The first of the suffixes the name ends with, or empty.
QString firstMediaSuffix(const QString& name, const QStringList& suffixes);

} // namespace mediaprojectclient
