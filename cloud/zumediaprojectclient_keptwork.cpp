// ZuMediaProjectClient: the files kept beside a project's file. Work of an
// account that another account's opening moved aside comes back to that
// account at its next opening; removals of a project folder leave every
// kept copy in it; the log-in's check asks only about this account's projects.
#include "cloud/zumediaprojectclient.h"

#include "cloud/zulocalpath.h"
#include "cloud/zumediaprojectclient_p.h"
#include "framework/zuutilities.h"
#include "media/zumediaprojectproperties.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#include <algorithm>

namespace {

using mediaprojectclient::kAsideNameTries;
using mediaprojectclient::kBeforeSyncSuffix;
using mediaprojectclient::kSavedBySuffix;
using mediaprojectclient::kUnreadableSuffix;

constexpr char kSavedAtFormat[] = "yyyy-MM-dd hh:mm:ss";

// "<name><project suffix><kept suffix>…": any account's saved work, or a
// copy that did not read, or a synchronisation's older file, each with or
// without moveAside's number.
QRegularExpression keptFileName()
{
    const QString file = QRegularExpression::escape(ZuMediaProjectClient::projectFileSuffix());
    return QRegularExpression(QStringLiteral("^.+%1(%2.+|(%3|%4)(\\.[0-9]+)?)$")
                                  .arg(file, QRegularExpression::escape(QLatin1String(kSavedBySuffix)),
                                       QRegularExpression::escape(QLatin1String(kUnreadableSuffix)),
                                       QRegularExpression::escape(QLatin1String(kBeforeSyncSuffix))));
}

// Whether the name is "<base>" or "<base>.<n>" with a number moveAside gives.
bool isAsideName(const QString& name, const QString& base)
{
    if (name == base)
        return true;
    if (!name.startsWith(base + QLatin1Char('.')))
        return false;
    bool number = false;
    const int n = name.mid(base.size() + 1).toInt(&number);
    return number && n >= 2 && n <= kAsideNameTries && name.mid(base.size() + 1) == QString::number(n);
}

} // namespace

QStringList ZuMediaProjectClient::keptFilesIn(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const QRegularExpression kept = keptFileName();
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        // A project file is never a kept copy, whatever its project's name.
        if (kept.match(entry.fileName()).hasMatch() && !entry.fileName().endsWith(projectFileSuffix()))
            files.append(dir.absoluteFilePath(entry.fileName()));
    }
    return files;
}

bool ZuMediaProjectClient::removeProjectFolder(const QString& folder)
{
    const QStringList keep = keptFilesIn(folder);
    if (keep.isEmpty())
        return removeDirectory(folder);
    const QDir dir(folder);
    bool removed = true;
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (keep.contains(entry.absoluteFilePath()))
            continue;
        // A link goes as a link, never what it points at.
        const bool gone = entry.isDir() && !entry.isSymLink() ? removeDirectory(entry.absoluteFilePath())
                                                              : QFile::remove(entry.absoluteFilePath());
        removed = gone && removed;
    }
    return removed;
}

QString ZuMediaProjectClient::keptFilesNote(const QStringList& kept)
{
    if (kept.isEmpty())
        return QString();
    return QStringLiteral("\n\n") + tr("These kept copies of saved work stay where they are:") + QLatin1Char('\n')
           + kept.join(QLatin1Char('\n'));
}

QList<ZuMediaProjectClient::KeptCopy> ZuMediaProjectClient::ownKeptCopies(const QString& file)
{
    if (file.isEmpty() || !ZuLocalPath::isSafeComponent(m_userName))
        return {};
    const QFileInfo info(file);
    const QString base = info.fileName() + QLatin1String(kSavedBySuffix) + m_userName;
    QList<KeptCopy> copies;
    for (const QFileInfo& entry : QDir(info.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Only files of their own: a link could name anything.
        if (!entry.isSymLink() && isAsideName(entry.fileName(), base))
            copies.append({entry.absoluteFilePath(), entry.lastModified()});
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const KeptCopy& a, const KeptCopy& b) { return a.savedAt < b.savedAt; });
    return copies;
}

QString ZuMediaProjectClient::keptCopyLines(const QList<KeptCopy>& copies)
{
    QStringList lines;
    for (const KeptCopy& copy : copies)
        lines.append(tr("%1 (saved %2)").arg(copy.path, copy.savedAt.toString(QLatin1String(kSavedAtFormat))));
    return lines.join(QLatin1Char('\n'));
}

void ZuMediaProjectClient::tellKeptWork(ZuMediaProjectProperties* record, const QString& file)
{
    const QList<KeptCopy> copies = ownKeptCopies(file);
    if (copies.isEmpty())
        return;
    warnUser(tr("Project %1: copies of work saved under your account (%2) were kept beside its local file:\n%3\n\n"
                "The project's file holds your own later saved work, and that opens. The kept copies stay where "
                "they are.")
                 .arg(record->name(), m_userName, keptCopyLines(copies)));
}

void ZuMediaProjectClient::keptCopyDidNotRead(ZuMediaProjectProperties* record, const QString& keptCopy)
{
    warnUser(tr("The kept copy %1 could not be read as a copy of project %2. It stays where it is, and the cloud "
                "copy opens.")
                 .arg(keptCopy, record->name()));
}

ZuMediaProject* ZuMediaProjectClient::openCloudCopyOrKeptWork(ZuMediaProjectProperties* record, const QString& file,
                                                              ZuProgressHandler* progress)
{
    const QList<KeptCopy> copies = ownKeptCopies(file);
    // Only a box asks; elsewhere the cloud copy opens and the copies stay.
    if (copies.isEmpty() || !onGuiThread())
        return downloadProject(record, progress);
    const KeptCopy& newest = copies.last();
    const QString text
        = tr("Project %1: copies of work saved under your account (%2) were kept beside its local file when another "
             "account opened the project:\n%3\n\n"
             "Bring back the newest copy, saved %4? Your part in it opens with the other members' parts from the "
             "cloud and is saved to %5; the kept copy is removed once that save worked. At the next \"Sync "
             "Project\" the brought-back part replaces your part in the cloud.\n"
             "No leaves the copies where they are and opens the cloud copy; this question comes again at the next "
             "opening.")
              .arg(record->name(), m_userName, keptCopyLines(copies),
                   newest.savedAt.toString(QLatin1String(kSavedAtFormat)), file);
    if (showMessageBox(QMessageBox::Question, nullptr, tr("Open Project"), text, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return downloadProject(record, progress);
    const QString kept = newest.path;
    bool fallBack = false;
    bool saved = false;
    ZuMediaProject* project = openMergedCopy(record, file, progress, &fallBack, kept, &saved);
    if (fallBack)
        return downloadProject(record, progress);
    if (!project)
        return nullptr;
    // The kept copy goes only once the file holds what was brought back.
    if (!saved) {
        reportMessage(tr("The kept copy %1 stays where it is: the project it was brought back into could not be "
                         "saved to %2.")
                          .arg(kept, file),
                      1);
        return project;
    }
    QFile keptFile(kept);
    if (!keptFile.remove()) {
        reportMessage(tr("The kept copy %1 was brought back into %2; it could not be removed: %3.")
                          .arg(kept, file, keptFile.errorString()),
                      1);
        return project;
    }
    reportMessage(tr("The kept copy %1 was brought back into %2 and removed.").arg(kept, file), 1);
    return project;
}

bool ZuMediaProjectClient::isCheckedAtLogIn(ZuMediaProjectProperties* record,
                                            const QHash<quint64, QString>& writers)
{
    if (quint64(record->ownerId()) == m_userId)
        return true;
    if (writers.value(quint64(record->id())) != m_userName)
        return false;
    const QString owner = cleanUserName(record->ownerName());
    for (const QString& writer : writers) {
        if (writer == owner)
            return false;
    }
    return true;
}
