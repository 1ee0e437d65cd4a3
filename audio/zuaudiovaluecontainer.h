#pragma once

#include "audio/zuaudioprocess.h"
#include "framework/zuvaluecontainer.h"

#include <QPointer>

class QGuiValue;

// An audio process that owns named control values: the base of channels,
// players, the metronome and plug-in instances. While it is linked to
// another container, its value look-ups answer from that one's values.
class ZuAudioValueContainer : public ZuAudioProcess, public ZuValueContainer
{
    Q_OBJECT

public:
    explicit ZuAudioValueContainer(ZuMediaDevice* device = nullptr, ZuObject* owner = nullptr);
    // Locks the process before anything is torn down.
    ~ZuAudioValueContainer() override;

    // The container whose values stand in for this one's; null once gone.
    virtual void setLinkedContainer(ZuValueContainer* linked);
    virtual ZuValueContainer* linkedContainer() const;

    // Look-ups, from the linked container while it lives.
    QGuiValue* valueById(int id) override;
    QList<QGuiValue*>& values() override;
    QGuiValue* valueByName(const QString& name, int index = 0) override;

    // Process attributes, then the values.
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

public slots:
    // A value of this container changed; nothing here.
    virtual void valueChanged(QGuiValue* value);

protected:
    // For derived processes that carry their own class name.
    ZuAudioValueContainer(const QString& className, ZuMediaDevice* device, ZuObject* owner);

private:
    ZuValueContainer* m_linked = nullptr;
    // The linked container lives as long as its owner node.
    QPointer<ZuNode> m_linkedGuard;
};
