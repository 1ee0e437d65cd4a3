#pragma once

#include "framework/zunode.h"
#include "framework/zuvaluecontainer.h"
#include "support/testnodes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class ZuAudioTrackChannel;
class ZuGuiPanel;
class ZuMediaProject;
class ZuMediaTrack;

// The bundled panel skin and real owners for panels built from it.
namespace orvanta::test {

// The path of the bundled skin; registers the resource bundle first.
QString bundledSkinPath();
// Its text, empty when it cannot be read.
QByteArray bundledSkin();
// The names of the skin's panels, in file order.
QStringList skinPanelNames(const QByteArray& skin);

// An audio track named trackName in a project opened for currentUser, owned
// by owner (empty: nobody), with its channel.
class AudioTrackRig
{
public:
    explicit AudioTrackRig(const QString& trackName, const QString& owner = QString(),
                           const QString& currentUser = QString());
    ~AudioTrackRig();
    AudioTrackRig(const AudioTrackRig&) = delete;
    AudioTrackRig& operator=(const AudioTrackRig&) = delete;

    ZuMediaTrack* track = nullptr;
    ZuAudioTrackChannel* channel = nullptr;

private:
    NodePtr<ZuMediaProject> m_project;
};

// A value container on a node with the named values (ids from 1), refusing
// every condition.
class PanelTestOwner : public ZuNode, public ZuValueContainer
{
    Q_OBJECT

public:
    PanelTestOwner(const QString& nodeName, const QStringList& values);

public slots:
    void valueChanged(QGuiValue*) {}
};

// The panel's item widgets of a class, in creation order.
template <typename T>
QList<T*> itemsOfType(const ZuGuiPanel& panel);

} // namespace orvanta::test

#include "controls/zuguipanel.h"

template <typename T>
QList<T*> orvanta::test::itemsOfType(const ZuGuiPanel& panel)
{
    QList<T*> found;
    for (QWidget* widget : panel.itemWidgets()) {
        if (T* typed = qobject_cast<T*>(widget))
            found.append(typed);
    }
    return found;
}
