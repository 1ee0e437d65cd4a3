#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;
class ZuAudioFilePlayer;
class ZuMediaProjectClient;

// A user's audio reference: the file named after the user with ".wav" in
// the user's local folder and in the user's folder on the server. A name
// that is not one clean path component gives no path, so nothing is read,
// written or deleted for it.
class CovaAudioReference
{
public:
    // The reference's name: the user name and ".wav"; empty when refused.
    static QString fileName(ZuMediaProjectClient* client, quint64 userId);
    // The local file (own for 0), or empty.
    static QString localFile(ZuMediaProjectClient* client, quint64 userId);
    // The file on the server (own for 0 and an empty name), or empty.
    static QString remoteFile(ZuMediaProjectClient* client, quint64 userId, const QString& userName);
    // Whether both paths name the same existing file, links resolved.
    static bool isSameFile(const QString& first, const QString& second);
    // Copies the source beside the target and then puts the copy in the
    // target's place, so a failed copy keeps the old target.
    static bool replaceWithCopy(const QString& source, const QString& target);
    // Makes the valid audio file the owner loaded into the player the one at
    // the target and loads the target; true when the target changed. A file
    // above maxBytes is refused with a box and the player gets the target
    // back (or none); the target itself again, a failed copy or an empty
    // target change nothing.
    static bool adoptLoadedFile(QWidget* anchor, ZuAudioFilePlayer* player, const QString& target, qint64 maxBytes);
};
