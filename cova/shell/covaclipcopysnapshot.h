#pragma once

#include "midi/zumidievent.h"

#include <QList>
#include <QString>

#include <mutex>

class IZuHostProject;
class QValidator;
class ZuMediaClip;
class ZuMediaProject;

// What the media synchronisation asks of the connected cloud project and
// the host's media, copied on the GUI thread so that the synchronisation
// thread never walks the live project or the host mirror. Rebuilt whenever
// the project, the host's media or the link change; read from any thread.
class CovaClipCopySnapshot
{
public:
    // One clip of the connected project and the host media of its id.
    struct Clip
    {
        QString mediaFile;
        QString absolutePath;
        // The kind of the clip's media track; 0 without one.
        int trackKind = 0;
        bool inHost = false;
        int hostKind = 0;
        QString hostPath;
        // A MIDI part's notes, the file name they are exported under and
        // the length of that file in seconds.
        QList<ZuMidiEvent> events;
        QString exportName;
        double exportLength = 0.0;
    };

    // Media kind that is handed back unchanged.
    static constexpr int kPlainMediaKind = 4;
    static constexpr char kMidiFolder[] = "midi";

    // GUI thread: replaces the copy. The project and the host project may
    // be null; the validator cleans exported MIDI file names.
    void rebuild(ZuMediaProject* project, IZuHostProject* hostProject, QValidator* validator);
    void clear();

    // Any thread. Where a downloaded file at the path is wanted: the host
    // media's file for a clip on an audio track, else the path itself.
    QString targetFileForDownload(const QString& path) const;
    // The file that holds the named media for upload; a MIDI part is
    // exported first and exported is set. Empty when no clip matches.
    QString sourceFileForUpload(const QString& mediaName, bool& exported) const;

    // Where the clip's file lies or will lie once it arrives.
    static QString clipPath(ZuMediaProject* project, ZuMediaClip* clip);

    QList<Clip> clips() const;
    bool isConnected() const;

private:
    static QString exportMidiPart(const Clip& clip, const QString& folder);

    mutable std::mutex m_mutex;
    bool m_connected = false;
    QString m_exportFolder;
    QList<Clip> m_clips;
};
