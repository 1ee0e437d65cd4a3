#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// How one user's copy of a shared project takes in another copy: the user
// keeps his own part (the top-level tracks he owns; tracks of nobody become
// his), every other member's part comes from the other copy, member folders
// first. The media project applies it to its live tracks, the local cloud
// service to stored documents; each hands in its own view of the two copies:
//
//   using Track = ...;                        // a handle, passed by value
//   QDateTime modificationDate(bool mine);
//   void setModificationDate(QDateTime);      // of mine
//   QList<Track> allTracks();                 // every track below mine's root
//   QList<Track> tracks(bool mine);           // the root's own child tracks
//   QString ownerOf(Track);
//   void setOwner(Track, QString);
//   bool isFolder(Track);
//   void remove(Track);                       // one of mine's root
//   void copy(Track);                         // one of the other's, with all below it, to mine's root
namespace ZuMemberMerge {

template <typename Copies>
void apply(Copies& copies, const QString& userName)
{
    const QDateTime mine = copies.modificationDate(true);
    const QDateTime theirs = copies.modificationDate(false);
    if (mine != theirs || mine.isNull()) {
        if (!theirs.isNull())
            copies.setModificationDate(theirs);
        else if (mine.isNull())
            copies.setModificationDate(QDateTime::currentDateTimeUtc());
    }
    for (const auto& track : copies.allTracks()) {
        if (copies.ownerOf(track).isEmpty())
            copies.setOwner(track, userName);
    }
    for (const auto& track : copies.tracks(true)) {
        if (copies.ownerOf(track) != userName)
            copies.remove(track);
    }
    const auto others = copies.tracks(false);
    for (const bool folders : {true, false}) {
        for (const auto& track : others) {
            if (copies.ownerOf(track) != userName && copies.isFolder(track) == folders)
                copies.copy(track);
        }
    }
}

} // namespace ZuMemberMerge
