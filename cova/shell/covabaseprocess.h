#pragma once

#include "cloud/imediaclipcopy.h"
#include "cova/shell/izuprojectinfo.h"
#include "plugins/zugenericplug.h"

class CovaMessageCenter;
class ZuMediaProjectClient;

// Common base of the process objects: sets the identity strings, makes the
// shared project handler for the whole process, and on demand the cloud
// client and the message centre, which it owns. Answers the project views
// and the client's synchronisation through its two interfaces.
class CovaBaseProcess : public ZuGenericPlug, public IZuProjectInfo, public IMediaClipCopy
{
    Q_OBJECT
    Q_INTERFACES(IZuProjectInfo IMediaClipCopy)

public:
    // The client's service tag.
    static constexpr char kServiceTag[] = "cova";
    static constexpr char kProductName[] = "Orvanta";
    static constexpr char kProjectFileSuffix[] = ".mediaprj";

    // Suspends the audio system, logs the client out, releases the client
    // and the message centre, and deletes the shared handler.
    ~CovaBaseProcess() override;

    // The client, made on first use at the service the registry names;
    // every call hands it this object's media interface. Null when it
    // could not be made. Its threads are not started yet.
    ZuMediaProjectClient* mediaProjectClient();
    // Makes the message centre once, and only when the client exists.
    void createMessageCenter();
    // Without side effects; either may be null.
    ZuMediaProjectClient* client() const { return m_client; }
    CovaMessageCenter* messageCenter() const { return m_messageCenter; }

    // IZuProjectInfo: asks for the name in a text input.
    QString cloudProjectName() override;
    bool prepareCloudConnection(const QString& path) override;
    bool isHostMode() override;
    void refreshHostMirror() override;
    void releaseHostProject(quint64 cloudProjectId) override;

    // IMediaClipCopy (synchronisation thread): nothing to supply or copy.
    QString mediaSourceFile(const QString& mediaName, bool& replace) override;
    QString hostTargetFile(const QString& localPath) override;
    void mediaFileCopied(const QString& path) override;

protected:
    // Makes the shared project handler (compressed, then enciphered documents).
    CovaBaseProcess(const QString& className, ZuObject* owner);

private:
    ZuMediaProjectClient* m_client = nullptr;
    CovaMessageCenter* m_messageCenter = nullptr;
};
