/*
 * Supplies the control tests with the bundled skin's text and panel names, and with owners to bind
 * panels to. The skin goes from a registered resource path through a file read into a DOM parse,
 * and a failed read or parse gives an empty result instead of an error. The rig hangs an audio
 * track below a folder in a project and hands out the track and its channel as plain pointers.
 */
#include "controls/skinpanelkit.h"

#include "audio/zuaudiotrackchannel.h"
#include "framework/imagepath.h"
#include "framework/zuresourcebundle.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"

#include <QDomDocument>
#include <QFile>

namespace orvanta::test {

QString bundledSkinPath()
{
    registerResourceBundle();
    return imagePath(QStringLiteral("loxskin1.xml"));
}

QByteArray bundledSkin()
{
    QFile file(bundledSkinPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList skinPanelNames(const QByteArray& skin)
{
    QDomDocument document;
    QStringList names;
    if (!document.setContent(skin))
        return names;
    const QDomNodeList objects = document.elementsByTagName(QStringLiteral("object"));
    for (int i = 0; i < objects.count(); ++i)
        names << objects.at(i).toElement().attribute(QStringLiteral("name"));
    return names;
}

PanelTestOwner::PanelTestOwner(const QString& nodeName, const QStringList& values)
    : ZuNode(QStringLiteral("PanelTestOwner")), ZuValueContainer(this)
{
    setName(nodeName);
    // Ids follow list order, so {"Select", "Mute"} gives 1 and 2.
    int id = 1;
    for (const QString& value : values)
        addValue(value, id++, 0, true, false);
}

AudioTrackRig::AudioTrackRig(const QString& trackName, const QString& owner, const QString& currentUser)
    : m_project(new ZuMediaProject)
{
    m_project->setCurrentUserName(currentUser);
    auto* root = new ZuMediaTrack(ZuMediaTrack::kFolder);
    m_project->addChild(root);
    track = new ZuMediaTrack(ZuMediaTrack::kAudio);
    track->setName(trackName);
    track->setOwner(owner);
    root->addChild(track);
    root->realize();
    channel = track->audioTrackChannel();
}

// Defined here because the header only forward-declares ZuMediaProject.
AudioTrackRig::~AudioTrackRig() = default;

} // namespace orvanta::test
