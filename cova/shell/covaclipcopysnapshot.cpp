/*
 * Copies what the media synchronisation needs from the cloud project and the host into a plain
 * list, and answers path questions from that list alone. rebuild() walks the live objects and
 * swaps the finished list in under the mutex; clear() is the same walk without a project.
 * Downloads are looked up by absolute path and uploads by media name. An upload of a MIDI part
 * writes a file from the copied notes, after the mutex has been released.
 */
#include "cova/shell/covaclipcopysnapshot.h"

#include "cloud/zulocalpath.h"
#include "host/media/izuhostmedia.h"
#include "host/project/izuhostproject.h"
#include "host/media/zumox3hostmidipart.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "midi/zumidifilewriter.h"

#include <QDir>
#include <QFile>
#include <QValidator>

#include <algorithm>

namespace {

QString cleanName(QValidator* validator, const QString& name)
{
    // validate() may rewrite the string it is given, so it works on a copy; its verdict is ignored
    // and only the changed text counts. Without a validator the name comes back as it is.
    QString text = name;
    int position = 0;
    if (validator)
        validator->validate(text, position);
    return text;
}

} // namespace

void CovaClipCopySnapshot::rebuild(ZuMediaProject* project, IZuHostProject* hostProject, QValidator* validator)
{
    // Everything is gathered in locals first, so the mutex is held only for the final exchange and
    // a reader sees either the old state or the new one, never a mixture.
    QList<Clip> clips;
    QString exportFolder;
    if (project) {
        exportFolder = hostProject ? hostProject->projectFolderPath() : QString();
        // MIDI exports need a folder even without a host project or with one that reports no path.
        if (exportFolder.isEmpty())
            exportFolder = QDir::tempPath();
        for (ZuMediaTrack* track : project->allTracks(IZuHostProject::kAllTracks)) {
            for (ZuMediaClip* mediaClip : track->clips()) {
                Clip clip;
                clip.mediaFile = mediaClip->mediaFile();
                clip.absolutePath = clipPath(project, mediaClip);
                auto* owner = qobject_cast<ZuMediaTrack*>(ZuMediaClip::mediaTrack(mediaClip));
                clip.trackKind = owner ? owner->mediaTrackType() : 0;
                IZuHostMedia* media =
                    hostProject ? hostProject->findMedia(std::uint64_t(mediaClip->mediaIds().mediaID)) : nullptr;
                if (media) {
                    clip.inHost = true;
                    clip.hostKind = media->mediaKind();
                    clip.hostPath = media->filePath();
                }
                // The cast yields null for null media too, so a clip without host media skips this
                // block.
                if (auto* part = dynamic_cast<ZuMox3HostMidiPart*>(media)) {
                    // The notes are copied by value because the export may run on another thread
                    // after the part has changed or gone.
                    for (const ZuMidiEvent* event : part->events())
                        clip.events.append(*event);
                    clip.exportName = cleanName(validator, clip.hostPath);
                    const double partLength = part->endTime() - part->startTime();
                    // The file never ends before its last note: a part from 2 s to 10 s gives 8 s,
                    // but a last event at 9 s makes it 9 s. Without events the length is 0.
                    clip.exportLength =
                        clip.events.isEmpty() ? 0.0 : std::max(clip.events.last().time(), partLength);
                }
                clips.append(clip);
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connected = project != nullptr;
    m_exportFolder = exportFolder;
    // The old list moves into the local, which is destroyed after the lock because it was declared
    // earlier, so freeing it holds up no reader.
    m_clips.swap(clips);
}

// A relative name stays relative while its file is missing; the copy
// wants where the file goes once it arrives.
QString CovaClipCopySnapshot::clipPath(ZuMediaProject* project, ZuMediaClip* clip)
{
    QString path = clip->absoluteMediaFilePath();
    const QString folder = project ? project->projectFolder() : QString();
    // With the folder "/p/a", "../b/x.wav" becomes "/p/b/x.wav"; empty and absolute paths skip
    // this step.
    if (!path.isEmpty() && QDir::isRelativePath(path) && !folder.isEmpty())
        path = QDir::cleanPath(QStringLiteral("%1/%2").arg(folder, path));
    // targetFileForDownload() compares paths exactly, so its callers must use this same form with
    // forward slashes.
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void CovaClipCopySnapshot::clear()
{
    rebuild(nullptr, nullptr, nullptr);
}

QString CovaClipCopySnapshot::targetFileForDownload(const QString& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Clip& clip : m_clips) {
        if (clip.absolutePath != path)
            continue;
        // The first clip with this path that is not on an audio track settles the answer. An audio
        // clip without host media does not: the search goes on, since another clip may share the
        // file and have host media.
        if (clip.trackKind != IZuHostProject::kAudioTrack)
            return path;
        if (clip.inHost)
            return clip.hostPath;
    }
    return path;
}

QString CovaClipCopySnapshot::sourceFileForUpload(const QString& mediaName, bool& exported) const
{
    Clip match;
    QString folder;
    {
        // The block ends the lock before any file is written; the work below uses only the copies.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = std::find_if(m_clips.begin(), m_clips.end(), [&mediaName](const Clip& clip) {
            return clip.inHost && clip.mediaFile == mediaName;
        });
        if (found == m_clips.end())
            return QString();
        match = *found;
        folder = m_exportFolder;
    }
    if (match.hostKind == IZuHostMedia::kMidiPart) {
        const QString path = exportMidiPart(match, folder);
        // Set on success only and never reset, so the caller has to start with false.
        if (!path.isEmpty())
            exported = true;
        return path;
    }
    if (match.hostKind == kPlainMediaKind)
        return mediaName;
    return match.hostPath;
}

QList<CovaClipCopySnapshot::Clip> CovaClipCopySnapshot::clips() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clips;
}

bool CovaClipCopySnapshot::isConnected() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected;
}

// Always below the host project's folder (or the temporary one) under the
// part's clean name: the part's own name is no path.
QString CovaClipCopySnapshot::exportMidiPart(const Clip& clip, const QString& folder)
{
    const QString name = clip.exportName;
    // An empty path is this function's sign of failure, here and at each step below.
    if (!ZuLocalPath::isSafeComponent(name) || folder.isEmpty())
        return QString();
    const QString midiFolder = QStringLiteral("%1/%2").arg(folder, QLatin1String(kMidiFolder));
    if (!QDir().mkpath(midiFolder))
        return QString();
    // Resolved through links: nothing is removed or written outside the folder.
    const QString path = ZuLocalPath::childPath(folder, midiFolder, {name});
    if (path.isEmpty())
        return QString();
    // An earlier export under the same name has to go first; if it cannot be removed, the export
    // fails instead of handing back the old file.
    if (QFile::exists(path) && !QFile::remove(path))
        return QString();
    ZuMidiFileWriter writer(path);
    for (const ZuMidiEvent& event : clip.events)
        writer.addEvent(event);
    writer.setEndTime(clip.exportLength);
    return writer.write() ? path : QString();
}
