#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;
class ZuAudioFileMiniPlayer;
class ZuQLineEdit;

// The one-line banner of a user or a project header: the name in the first
// third, the audio file's mini player in a frame next to it and, when
// asked for, a one-line profile field in the last third. The mini player
// plays through "Stereo Out" while it lives.
struct CovaHeaderStrip
{
    QWidget* content = nullptr;
    QLabel* nameLabel = nullptr;
    QFrame* frame = nullptr;
    ZuAudioFileMiniPlayer* miniPlayer = nullptr;
    // Null without the field.
    ZuQLineEdit* field = nullptr;

    // Builds over the whole view. The frame spans frameThirds thirds; the
    // name is shown as plain text; the field starts empty and enabled.
    static CovaHeaderStrip build(QWidget* view, const QString& name, const QString& audioFile, bool withField,
                                 int frameThirds, bool canSelectFile);
    // Takes the mini player's file player out of "Stereo Out" and deletes
    // the mini player; nothing for null.
    static void removePlayer(ZuAudioFileMiniPlayer*& miniPlayer);
};
