/*
 * Works out where a user's reference file lies, on disk and on the server, and puts a new file in
 * that place. Both path methods start from fileName(), and an empty answer there gives an empty
 * path. adoptLoadedFile() checks the player's file, hands it to replaceWithCopy() and then loads
 * the target into the player.
 */
#include "cova/shell/covaaudioreference.h"

#include "audio/files/zuaudiofile.h"
#include "audio/files/zufile.h"
#include "audio/zuaudiofileplayer.h"
#include "cloud/zulocalpath.h"
#include "cloud/zumediaprojectclient.h"
#include "framework/zuutilities.h"

#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QMessageBox>
#include <QTemporaryFile>
#include <cstdio>

namespace {

const QString kReferenceSuffix = QStringLiteral(".wav");

} // namespace

QString CovaAudioReference::fileName(ZuMediaProjectClient* client, quint64 userId)
{
    if (!client)
        return QString();
    const QString name = client->userAudioFileName(userId);
    // The name must be longer than the suffix: ".wav" alone has 4 characters and is refused, while
    // "a.wav" with 5 passes this test.
    if (name.size() <= kReferenceSuffix.size() || !ZuLocalPath::isSafeComponent(name))
        return QString();
    return name;
}

QString CovaAudioReference::localFile(ZuMediaProjectClient* client, quint64 userId)
{
    const QString name = fileName(client, userId);
    if (name.isEmpty())
        return QString();
    const QString folder = client->localUserFolderOf(userId);
    if (folder.isEmpty())
        return QString();
    return ZuLocalPath::childPath(client->localRoot(), folder, {name});
}

QString CovaAudioReference::remoteFile(ZuMediaProjectClient* client, quint64 userId, const QString& userName)
{
    const QString name = fileName(client, userId);
    if (name.isEmpty())
        return QString();
    const QString folder = client->userFolderName(userId, userName);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

bool CovaAudioReference::isSameFile(const QString& first, const QString& second)
{
    const QFileInfo a(first);
    const QFileInfo b(second);
    // Both must exist, because canonicalFilePath() is empty for a missing file and two missing
    // files would compare equal.
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

bool CovaAudioReference::replaceWithCopy(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty() || isSameFile(source, target))
        return false;
    // A free name beside the target, so the final rename stays on one disk.
    QString copy;
    {
        QTemporaryFile place(target + QStringLiteral(".XXXXXX"));
        // The file has to outlive this block: its name stays reserved on disk while the block's
        // end closes the handle before the copy is written.
        place.setAutoRemove(false);
        if (!place.open())
            return false;
        copy = place.fileName();
    }
    ZuFile file(source, nullptr);
    // The progress names the file the user knows, not the temporary copy.
    if (!file.copyShownAs(copy, target)) {
        // Auto-remove is off, so each failure from here on has to delete the copy itself.
        QFile::remove(copy);
        return false;
    }
    // rename() replaces the target in one step.
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(copy);
        return false;
    }
    return true;
}

bool CovaAudioReference::adoptLoadedFile(QWidget* anchor, ZuAudioFilePlayer* player, const QString& target,
                                         qint64 maxBytes)
{
    ZuAudioFile* file = player ? player->audioFile() : nullptr;
    if (!file || file->fileName().isEmpty() || !file->isValid() || target.isEmpty())
        return false;
    const QString loaded = file->fileName();
    // Tested before anything is copied, so a file that is too large never touches the target.
    if (QFileInfo(loaded).size() > maxBytes) {
        const QPointer<ZuAudioFilePlayer> kept(player);
        showWarningMessage(anchor, QCoreApplication::translate("CovaAudioReference", "Set Audio File"),
                           QCoreApplication::translate("CovaAudioReference",
                                                       "This audio file is too large. A maximum of 30 MB is allowed."),
                           QMessageBox::Ok);
        // The box's loop may have closed the page with its player.
        if (kept)
            player->setAudioFile(QFileInfo::exists(target) ? target : QString());
        return false;
    }
    // A copy onto the same file is refused: nothing changes then.
    if (!replaceWithCopy(loaded, target))
        return false;
    // Until now the player held the file the user picked; from here on it uses the copy.
    player->setAudioFile(target);
    return true;
}
