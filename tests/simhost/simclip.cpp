/*
 * Simulates a media pool clip, its waveform image and the importer that turns a location into a
 * file. The clip and the importer each own one reference to their path object and release it when
 * it is replaced or when they are destroyed. Their getters hand out the held pointer without
 * adding a reference. Calls through the clip and importer interfaces are logged, the host's own
 * setters are not, and the image only counts its calls.
 */
#include "simhost/simclip.h"

#include "simhost/simpath.h"

#include <QFileInfo>

namespace SimHost {

namespace {

const QString kClipInterface = QStringLiteral("IHostMediaPoolClip");

} // namespace

SimImage::SimImage(SimLog* log)
    : SimObject(log, QStringLiteral("image"))
{
}

bool SimImage::needsUpdate()
{
    // An update never settles the image, so a caller that repeats until this turns false would not
    // end.
    ++m_tests;
    return true;
}

void SimImage::update()
{
    ++m_updates;
}

SimClip::SimClip(SimLog* log, const QString& name)
    : SimObject(log, name)
{
    answer(Tarvik::IHostMediaPoolClip::iid, static_cast<Tarvik::IHostMediaPoolClip*>(this));
    m_image = new SimImage(log);
}

SimClip::~SimClip()
{
    if (m_file)
        m_file->release();
    m_image->release();
}

Tarvik::FUnknown* SimClip::file()
{
    logCall(kClipInterface, QStringLiteral("file"));
    return m_file ? static_cast<Tarvik::IHostPath*>(m_file) : nullptr;
}

Tarvik::tresult SimClip::setFile(Tarvik::FUnknown* file)
{
    // Null or an object that isn't a SimPath casts to null; it is logged as foreign and refused,
    // and the file held so far stays.
    auto* path = dynamic_cast<SimPath*>(file);
    logCall(kClipInterface, QStringLiteral("setFile"), path ? path->path() : QStringLiteral("foreign"));
    if (!path)
        return Tarvik::kInvalidArgument;
    // The new reference is taken before the old one is released, so setting the file already held
    // can't destroy it in between.
    path->addRef();
    if (m_file)
        m_file->release();
    m_file = path;
    return Tarvik::kResultOk;
}

double SimClip::tempo()
{
    logCall(kClipInterface, QStringLiteral("tempo"));
    return m_tempo;
}

void SimClip::setTempo(double tempo)
{
    logCall(kClipInterface, QStringLiteral("setTempo"), QString::number(tempo));
    m_tempo = tempo;
}

Tarvik::IHostAudioImage* SimClip::image()
{
    logCall(kClipInterface, QStringLiteral("image"));
    return m_image;
}

QString SimClip::path() const
{
    return m_file ? m_file->path() : QString();
}

void SimClip::setPath(const QString& path)
{
    if (m_file)
        m_file->release();
    // The clip takes over the reference the new object starts with, so there is no addRef here as
    // in setFile.
    m_file = new SimPath(log(), path);
}

void SimClip::renewImage()
{
    // The clip no longer keeps the old image alive after this, and the counts of the new one start
    // at zero.
    m_image->release();
    m_image = new SimImage(log());
}

SimImporter::SimImporter(SimLog* log)
    : SimObject(log, QStringLiteral("importer"))
{
    answer(Tarvik::IHostAudioFileImporter::iid, static_cast<Tarvik::IHostAudioFileImporter*>(this));
}

SimImporter::~SimImporter()
{
    if (m_file)
        m_file->release();
}

Tarvik::tresult SimImporter::importFile(Tarvik::IHostPath* location)
{
    const QString path = SimPath::pathOf(location);
    logCall(QStringLiteral("IHostAudioFileImporter"), QStringLiteral("importFile"), path);
    const QFileInfo info(path);
    static const QStringList audioSuffixes = {QStringLiteral("wav"), QStringLiteral("aif"), QStringLiteral("aiff")};
    // A missing take.mp3 is accepted, an existing take.mp3 is refused, and an existing TAKE.WAV
    // passes because its suffix is lowered first. A refusal leaves the file of an earlier import
    // in place.
    if (path.isEmpty() || (info.exists() && !audioSuffixes.contains(info.suffix().toLower())))
        return Tarvik::kResultFalse;
    if (m_file)
        m_file->release();
    m_file = new SimPath(log(), path);
    return Tarvik::kResultOk;
}

Tarvik::FUnknown* SimImporter::importedFile()
{
    logCall(QStringLiteral("IHostAudioFileImporter"), QStringLiteral("importedFile"));
    return m_file ? static_cast<Tarvik::IHostPath*>(m_file) : nullptr;
}

} // namespace SimHost
