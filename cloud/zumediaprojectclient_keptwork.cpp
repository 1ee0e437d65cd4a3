// ZuMediaProjectClient: the files kept beside a project's file. Work of an
// account that another account's opening moved aside comes back, with its
// media, to the account that wrote it at its next opening; removals of a
// project folder leave every kept copy in it and the media files the copies
// use; the log-in's check asks only about this account's projects.
#include "cloud/zumediaprojectclient.h"

#include "cloud/zulocalpath.h"
#include "cloud/zumediaprojectclient_p.h"
#include "framework/zusettingsstore.h"
#include "framework/zuutilities.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

using mediaprojectclient::kAsideNameTries;
using mediaprojectclient::kBeforeSyncSuffix;
using mediaprojectclient::kSavedBySuffix;
using mediaprojectclient::kUnreadableSuffix;

constexpr char kSavedAtFormat[] = "yyyy-MM-dd hh:mm:ss";
// "keptCopies/<project id>/<kept file name>": the account whose saved work
// the kept copy holds, written when it is moved aside. Its name alone may
// fit two accounts ("demo" and "demo.2").
constexpr char kKeptCopiesGroup[] = "keptCopies";
using mediaprojectclient::kFlacSuffix;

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

QString keptCopyKey(quint64 projectId, const QString& keptFile)
{
    return QStringLiteral("%1/%2/%3")
        .arg(QLatin1String(kKeptCopiesGroup))
        .arg(projectId)
        .arg(QFileInfo(keptFile).fileName());
}

// The accounts a name "<base><rest>" may stand for: the account "<rest>",
// and "<account>" where rest is "<account>.<n>" with moveAside's number.
QStringList accountsOfKeptName(const QString& name, const QString& base)
{
    if (!name.startsWith(base))
        return {};
    const QString rest = name.mid(base.size());
    QStringList accounts;
    if (ZuLocalPath::isSafeComponent(rest))
        accounts.append(rest);
    const int dot = rest.lastIndexOf(QLatin1Char('.'));
    const QString numbered = dot > 0 ? rest.left(dot) : QString();
    if (!numbered.isEmpty() && ZuLocalPath::isSafeComponent(numbered) && isAsideName(rest, numbered))
        accounts.append(numbered);
    return accounts;
}

// Those of the accounts that have a part in the copy of the project (own
// it, or own a track at its top); none when it is no copy of the project.
QStringList accountsWithPart(const QString& path, quint64 projectId, const QStringList& accounts)
{
    ZuMediaProject* copy = mediaprojectclient::readProjectFile(path);
    if (!copy)
        return {};
    QStringList found;
    if (quint64(copy->projectId()) == projectId) {
        const QList<ZuMediaTrack*> tracks = copy->tracks(ZuMediaTrack::kAllTypes);
        for (const QString& account : accounts) {
            const bool part = copy->owner() == account
                              || std::any_of(tracks.cbegin(), tracks.cend(),
                                             [&account](ZuMediaTrack* track) { return track->owner() == account; });
            if (part)
                found.append(account);
        }
    }
    copy->release();
    return found;
}

// Removes everything in the folder but the kept paths and the folders that
// lead to them; false when something stayed that should have gone.
bool removeAllBut(const QString& folder, const QSet<QString>& keep)
{
    bool removed = true;
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const QString path = QDir::cleanPath(entry.absoluteFilePath());
        if (keep.contains(path))
            continue;
        // A link goes as a link, never what it points at.
        if (!entry.isDir() || entry.isSymLink()) {
            removed = QFile::remove(path) && removed;
            continue;
        }
        const QString below = path + QLatin1Char('/');
        const bool leadsToKept
            = std::any_of(keep.cbegin(), keep.cend(), [&below](const QString& kept) { return kept.startsWith(below); });
        removed = (leadsToKept ? removeAllBut(path, keep) : removeDirectory(path)) && removed;
    }
    return removed;
}

// What a kept copy's clips name, by its path, as long as the file keeps
// its size and times: copies pile up beside a project's file, and each
// opening, synchronisation and removal asks again.
struct CopyMedia
{
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;
    QStringList files;
};
constexpr int kMaxCopiesRemembered = 4096;

std::mutex& copyMediaMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QString, CopyMedia>& copyMediaByPath()
{
    static QHash<QString, CopyMedia> copies;
    return copies;
}

// Any thread, with a cryptor of the caller's own.
QStringList keptCopyMedia(const QString& path, ZuCryptor* cryptor)
{
    const QFileInfo info(path);
    if (!cryptor || !info.isFile())
        return {};
    CopyMedia stamp;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch();
    // A rename into the name changes this time as well.
    stamp.changed = info.metadataChangeTime().toMSecsSinceEpoch();
    const auto sameFile = [&stamp](const CopyMedia& known) {
        return known.size == stamp.size && known.modified == stamp.modified && known.changed == stamp.changed;
    };
    {
        std::lock_guard<std::mutex> lock(copyMediaMutex());
        const auto known = copyMediaByPath().constFind(path);
        if (known != copyMediaByPath().constEnd() && sameFile(*known))
            return known->files;
    }
    // Copies that did not read name nothing that can be told.
    QByteArray bytes;
    if (readRegularFile(path, mediaprojectclient::kMaxProjectFileBytes, &bytes))
        ZuMediaProject::readMediaFiles(bytes, cryptor, &stamp.files);
    std::lock_guard<std::mutex> lock(copyMediaMutex());
    QHash<QString, CopyMedia>& copies = copyMediaByPath();
    if (copies.size() >= kMaxCopiesRemembered)
        copies.clear();
    copies.insert(path, stamp);
    return stamp.files;
}

} // namespace

bool ZuMediaProjectClient::isKeptCopy(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // A project file is never a kept copy, whatever its project's name.
    return keptFileName().match(name).hasMatch() && !name.endsWith(projectFileSuffix());
}

QStringList ZuMediaProjectClient::keptCopiesIn(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (isKeptCopy(entry.fileName()))
            files.append(QDir::cleanPath(dir.absoluteFilePath(entry.fileName())));
    }
    return files;
}

QStringList ZuMediaProjectClient::keptCopiesMedia(const QStringList& copies, ZuCryptor* cryptor)
{
    QStringList names;
    for (const QString& path : copies)
        names += keptCopyMedia(path, cryptor);
    names.removeDuplicates();
    return names;
}

QStringList ZuMediaProjectClient::keptFilesIn(const QString& folder)
{
    const QStringList copies = keptCopiesIn(folder);
    QStringList media;
    const QString root = QDir::cleanPath(folder);
    for (const QString& name : keptCopiesMedia(copies, ZuMediaProjectHandler::instance())) {
        const QString relative = mediaprojectclient::confinedMediaName(root, root, name);
        if (relative.isEmpty())
            continue;
        // The synchronisation may have brought a file's FLAC form in its
        // place, and an earlier trash pass may have moved either away: the
        // file a bring-back takes back stays too.
        const QString flacRelative = mediaprojectclient::withSuffix(relative, kFlacSuffix);
        QStringList found;
        for (const QString& form : {relative, flacRelative}) {
            const QString path = root + QLatin1Char('/') + form;
            if (QFileInfo(path).isFile())
                found.append(path);
        }
        if (found.isEmpty()) {
            for (const QString& form : {relative, flacRelative}) {
                const QString trashed = mediaprojectclient::lastTrashedFile(root, root, form);
                if (!trashed.isEmpty())
                    found.append(trashed);
            }
        }
        for (const QString& file : qAsConst(found)) {
            if (!media.contains(file))
                media.append(file);
        }
    }
    media.sort();
    return copies + media;
}

bool ZuMediaProjectClient::removeProjectFolder(const QString& folder)
{
    const QStringList keep = keptFilesIn(folder);
    if (keep.isEmpty())
        return removeDirectory(folder);
    return removeAllBut(QDir::cleanPath(folder), QSet<QString>(keep.cbegin(), keep.cend()));
}

QString ZuMediaProjectClient::keptFilesNote(const QStringList& kept)
{
    if (kept.isEmpty())
        return QString();
    QStringList copies;
    QStringList media;
    for (const QString& path : kept)
        (isKeptCopy(path) ? copies : media).append(path);
    QString note = QStringLiteral("\n\n") + tr("These kept copies of saved work stay where they are:")
                   + QLatin1Char('\n') + copies.join(QLatin1Char('\n'));
    if (!media.isEmpty())
        note += QLatin1Char('\n') + tr("So do the media files they use:") + QLatin1Char('\n')
                + media.join(QLatin1Char('\n'));
    return note;
}

void ZuMediaProjectClient::recordKeptCopy(quint64 projectId, const QString& keptFile, const QString& account)
{
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    settings->setValue(keptCopyKey(projectId, keptFile), account);
    saveSettings(*settings, SettingsKind::LocalCopyNote);
}

void ZuMediaProjectClient::forgetKeptCopy(quint64 projectId, const QString& keptFile)
{
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    if (!settings->contains(keptCopyKey(projectId, keptFile)))
        return;
    settings->remove(keptCopyKey(projectId, keptFile));
    saveSettings(*settings, SettingsKind::LocalCopyNote);
}

ZuMediaProjectClient::KeptWork ZuMediaProjectClient::keptWorkOf(quint64 projectId, const QString& file)
{
    KeptWork work;
    if (file.isEmpty() || !ZuLocalPath::isSafeComponent(m_userName))
        return work;
    const QFileInfo info(file);
    const QString base = info.fileName() + QLatin1String(kSavedBySuffix);
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    for (const QFileInfo& entry : QDir(info.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QStringList accounts = accountsOfKeptName(entry.fileName(), base);
        // Only files of their own: a link could name anything.
        if (entry.isSymLink() || !accounts.contains(m_userName))
            continue;
        const KeptCopy copy{entry.absoluteFilePath(), entry.lastModified()};
        if (accounts.size() == 1) {
            work.own.append(copy);
            continue;
        }
        // A name two accounts fit: the record written with the copy tells,
        // else the one of them that has a part in it.
        const QString recorded = settings->value(keptCopyKey(projectId, entry.fileName())).toString();
        const QStringList writers
            = accounts.contains(recorded) ? QStringList{recorded} : accountsWithPart(copy.path, projectId, accounts);
        if (writers.size() != 1)
            work.untold.append(copy);
        else if (writers.first() == m_userName)
            work.own.append(copy);
    }
    const auto bySaveTime = [](const KeptCopy& a, const KeptCopy& b) { return a.savedAt < b.savedAt; };
    std::stable_sort(work.own.begin(), work.own.end(), bySaveTime);
    std::stable_sort(work.untold.begin(), work.untold.end(), bySaveTime);
    return work;
}

QString ZuMediaProjectClient::keptCopyLines(const QList<KeptCopy>& copies)
{
    QStringList lines;
    for (const KeptCopy& copy : copies)
        lines.append(tr("%1 (saved %2)").arg(copy.path, copy.savedAt.toString(QLatin1String(kSavedAtFormat))));
    return lines.join(QLatin1Char('\n'));
}

QString ZuMediaProjectClient::untoldCopiesNote(const QList<KeptCopy>& untold)
{
    if (untold.isEmpty())
        return QString();
    return tr("These copies kept beside it may hold work saved under your account (%1) or under another account "
              "whose name they fit as well; whose it is cannot be told, so they are offered to no account and stay "
              "where they are:\n%2")
        .arg(m_userName, keptCopyLines(untold));
}

void ZuMediaProjectClient::tellKeptWork(ZuMediaProjectProperties* record, const QString& file)
{
    const KeptWork work = keptWorkOf(quint64(record->id()), file);
    if (work.own.isEmpty() && work.untold.isEmpty())
        return;
    QStringList parts;
    if (!work.own.isEmpty())
        parts.append(tr("Project %1: copies of work saved under your account (%2) were kept beside its local "
                        "file:\n%3")
                         .arg(record->name(), m_userName, keptCopyLines(work.own)));
    else
        parts.append(tr("Project %1:").arg(record->name()));
    parts.append(untoldCopiesNote(work.untold));
    parts.append(work.own.isEmpty() ? tr("The project's file holds your own later saved work, and that opens.")
                                    : tr("The project's file holds your own later saved work, and that opens. The "
                                         "kept copies stay where they are."));
    parts.removeAll(QString());
    warnUser(parts.join(QStringLiteral("\n\n")));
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
    const KeptWork work = keptWorkOf(quint64(record->id()), file);
    // Only a box asks; elsewhere the cloud copy opens and the copies stay.
    if (work.own.isEmpty() || !onGuiThread()) {
        if (!work.untold.isEmpty())
            warnUser(tr("Project %1:").arg(record->name()) + QStringLiteral("\n\n") + untoldCopiesNote(work.untold)
                     + QStringLiteral("\n\n") + tr("The cloud copy opens."));
        return downloadProject(record, progress);
    }
    const KeptCopy& newest = work.own.last();
    QString text
        = tr("Project %1: copies of work saved under your account (%2) were kept beside its local file when another "
             "account opened the project:\n%3\n\n"
             "Bring back the newest copy, saved %4? Your part in it opens with the other members' parts from the "
             "cloud and is saved to %5; the kept copy is removed once that save worked. At the next \"Sync "
             "Project\" the brought-back part replaces your part in the cloud.\n"
             "No leaves the copies where they are and opens the cloud copy; this question comes again at the next "
             "opening.")
              .arg(record->name(), m_userName, keptCopyLines(work.own),
                   newest.savedAt.toString(QLatin1String(kSavedAtFormat)), file);
    if (!work.untold.isEmpty())
        text += QStringLiteral("\n\n") + untoldCopiesNote(work.untold);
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
    forgetKeptCopy(quint64(record->id()), kept);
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
