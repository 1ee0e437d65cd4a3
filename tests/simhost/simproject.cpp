/*
 * Simulates a project as a node that also answers the project interface and owns its tracks, an
 * arrangement container, a media pool and, once set, a tempo and a signature map. Container and
 * pool are made with the reference the project keeps, setMaps() adds references of its own, and
 * the destructor gives them all back. The module must release what createTrack(), container(),
 * mediaPool(), folder() and file() return, but tempoMap() and signatureMap() hand out borrowed
 * pointers.
 */
#include "simhost/simproject.h"

#include "simhost/simmediapool.h"
#include "simhost/simpath.h"
#include "simhost/simsignaturemap.h"
#include "simhost/simtempomap.h"
#include "simhost/simtrack.h"

namespace SimHost {

namespace {

const QString kDocument = QStringLiteral("IHostProjectDocument");
const QString kProjectInterface = QStringLiteral("IHostProject");

} // namespace

SimProject::SimProject(SimLog* log, const QString& name, const QString& path)
    : SimNode(log, QByteArrayLiteral("project"), name), m_path(path),
      m_container(new SimTrack(log, QByteArrayLiteral("container"), name + QStringLiteral(" arrangement"), false)),
      m_mediaPool(new SimMediaPool(log))
{
    answer(Tarvik::IHostProject::iid, static_cast<Tarvik::IHostProject*>(this));
}

SimProject::~SimProject()
{
    setMaps(nullptr, nullptr);
    for (SimTrack* track : qAsConst(m_tracks))
        track->release();
    m_container->release();
    m_mediaPool->release();
}

// The track's initial reference stays with the list and a second one goes to the caller. The
// number in the title counts tracks of all kinds: "audio" made after two others is "audio 3". The
// hook runs once the track is in the list.
Tarvik::FUnknown* SimProject::createTrack(Tarvik::FIDString kind)
{
    const QByteArray type(kind ? kind : "");
    logCall(kProjectInterface, QStringLiteral("createTrack"), QString::fromLatin1(type));
    auto* track = new SimTrack(log(), type, QStringLiteral("%1 %2").arg(QString::fromLatin1(type)).arg(m_tracks.size() + 1));
    m_tracks.append(track);
    if (m_newTrackHook)
        m_newTrackHook(track);
    track->addRef();
    return track->unknown();
}

Tarvik::IHostChildEnumerator* SimProject::children()
{
    logCall(QStringLiteral("IHostObject"), QStringLiteral("children"));
    // The walk covers the container's children, not nodes added to the project itself.
    return m_container->children();
}

Tarvik::FUnknown* SimProject::container(std::int32_t index)
{
    logCall(kProjectInterface, QStringLiteral("container"), QString::number(index));
    if (index != 0)
        return nullptr;
    m_container->addRef();
    return m_container->unknown();
}

Tarvik::IHostPath* SimProject::folder()
{
    logCall(kProjectInterface, QStringLiteral("folder"));
    // The path is a fresh copy, so setPath() on it does not move the project's folder.
    return m_folder.isEmpty() ? nullptr : new SimPath(log(), m_folder);
}

Tarvik::IHostPath* SimProject::file()
{
    logCall(kProjectInterface, QStringLiteral("file"));
    return m_path.isEmpty() ? nullptr : new SimPath(log(), m_path);
}

Tarvik::FUnknown* SimProject::mediaPool()
{
    logCall(kProjectInterface, QStringLiteral("mediaPool"));
    m_mediaPool->addRef();
    return static_cast<Tarvik::IHostMediaPool*>(m_mediaPool);
}

void SimProject::setMaps(SimTempoMap* tempo, SimSignatureMap* signature)
{
    // New references come before the releases: setting a map again that only the project holds
    // goes from 1 to 2 and back to 1 instead of deleting it.
    if (tempo)
        tempo->addRef();
    if (signature)
        signature->addRef();
    if (m_tempoMap)
        m_tempoMap->release();
    if (m_signatureMap)
        m_signatureMap->release();
    m_tempoMap = tempo;
    m_signatureMap = signature;
}

Tarvik::tresult SimProject::reserved(int slot)
{
    return reservedSlot(kDocument, slot);
}

float SimProject::sampleRate()
{
    logCall(kDocument, QStringLiteral("sampleRate"));
    return m_sampleRate;
}

Tarvik::IHostTempoMap* SimProject::tempoMap()
{
    logCall(kDocument, QStringLiteral("tempoMap"));
    return m_tempoMap;
}

Tarvik::IHostSignatureMap* SimProject::signatureMap()
{
    logCall(kDocument, QStringLiteral("signatureMap"));
    return m_signatureMap;
}

Tarvik::tresult SimProject::addStorageNotification(Tarvik::IProjectStorageNotification* notification)
{
    logCall(kDocument, QStringLiteral("addStorageNotification"));
    if (!notification)
        return Tarvik::kInvalidArgument;
    // Each notification is kept once and without a reference, so a single remove ends it.
    if (m_storage.contains(notification))
        return Tarvik::kResultFalse;
    m_storage.append(notification);
    return Tarvik::kResultOk;
}

Tarvik::tresult SimProject::removeStorageNotification(Tarvik::IProjectStorageNotification* notification)
{
    logCall(kDocument, QStringLiteral("removeStorageNotification"));
    return m_storage.removeOne(notification) ? Tarvik::kResultOk : Tarvik::kResultFalse;
}

} // namespace SimHost
