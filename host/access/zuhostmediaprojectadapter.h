#pragma once

#include "framework/zuobject.h"
#include "media/zumediaproject.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QValidator;

// Host-independent keeper of the media project that mirrors the host's
// project. A host-specific adapter fills it and forwards host changes while
// it is enabled.
class ZuHostMediaProjectAdapter : public QObject, public ZuObject
{
    Q_OBJECT

public:
    // Creates the adapter's media project (owned by this object, one reference).
    ZuHostMediaProjectAdapter(const QString& name, ZuObject* owner, QValidator* validator);
    // Releases the media project when it still exists.
    ~ZuHostMediaProjectAdapter() override;

    // Replaces the media project: the old one is released after the adapter
    // has let go of it; the new one (may be null) is retained.
    void setProject(ZuMediaProject* project);
    // The media project, or null when it is gone.
    ZuMediaProject* project() const { return m_project.data(); }

    // Re-reads the host's project into the media project.
    virtual void refreshFromHost() = 0;
    // Lets go of what is built on the current media project; called by
    // setProject with the next project before the current one is released.
    virtual void clearTrackAdapters(ZuMediaProject* next) = 0;
    // Copies the host media of one kind (64 audio events, 128 MIDI parts)
    // into the media project's folders.
    virtual void collectMediaFiles(int kind) = 0;

    // The file-name validator (may be null).
    QValidator* validator() const { return m_validator; }
    void setValidator(QValidator* validator) { m_validator = validator; }

    // Host changes are forwarded only while enabled (from construction on).
    bool isEnabled() const { return m_enabled != 0; }
    void setEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }

signals:
    void projectChanged();
    void projectTrackAttributeChanged();

private:
    QPointer<ZuMediaProject> m_project;
    QValidator* m_validator = nullptr;
    unsigned char m_enabled = 1;
};
