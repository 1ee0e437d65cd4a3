#include "simhost/simproject.h"

#include "simhost/simsignaturemap.h"
#include "simhost/simtempomap.h"

namespace SimHost {

namespace {

const QString kDocument = QStringLiteral("IHostProjectDocument");

} // namespace

SimProject::SimProject(SimLog* log, const QString& name, const QString& path)
    : SimNode(log, QByteArrayLiteral("project"), name), m_path(path)
{
}

SimProject::~SimProject()
{
    setMaps(nullptr, nullptr);
}

void SimProject::setMaps(SimTempoMap* tempo, SimSignatureMap* signature)
{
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
