#pragma once

#include <QList>
#include <QString>

#include <functional>

class IZuPlayPiece;
class QObject;
class ZuMediaFile;

// What a track player reads of its track: a name, where the material ends,
// the files it comes from, and a play list of non-overlapping pieces that is
// rebuilt whenever the material changes. GUI thread, except takePlayPiece.
class IZuPlayList
{
public:
    virtual ~IZuPlayList() = default;

    // The object that owns the list: a player holds the list no longer than
    // this object lives.
    virtual QObject* playListObject() = 0;
    virtual QString playListName() const = 0;
    // Seconds: where the material ends.
    virtual double playListLength() const = 0;
    // The files of the material, opened on demand.
    virtual QList<ZuMediaFile*> playListFiles() = 0;
    // Calls changed after each rebuild of the list, while receiver lives.
    virtual void watchPlayList(QObject* receiver, const std::function<void()>& changed) = 0;

    // The piece at (or next after) seconds, held for the caller until it
    // releases it; null when the list is empty. Any thread.
    virtual IZuPlayPiece* takePlayPiece(double seconds) = 0;
};
