#pragma once

#include "cloud/inetfileinformer.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covametadata.h"

#include <QPointer>
#include <QWidget>

class CovaTransferRelay;
class ZuAudioFileMiniPlayer;
class ZuMediaProjectClient;
class ZuMediaProjectProperties;

// The banner of the cloud project selected in the project list: its name,
// a mini player for the project's audio file (at most 30 MB; the owner
// drops or picks one, which is copied into the project's folder and
// uploaded; a missing copy is fetched) and the project's "style" profile
// value, which the owner edits.
class CovaProjectHeaderView : public QWidget, public CovaMetaData, public INetFileInformer
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxAudioFileBytes = 30000000;

    // The client is not owned; project 0 shows only the background.
    CovaProjectHeaderView(QWidget* parent, ZuMediaProjectClient* client, quint64 projectId);
    // Leaves the transfers and "Stereo Out" before the player goes.
    ~CovaProjectHeaderView() override;

    // Rebuilds for the project (0: none).
    void showProject(quint64 projectId);
    quint64 projectId() const { return m_projectId; }
    // Whether the style field is built; a change rebuilds.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    // The project's audio file, local and in the cloud; empty when there is
    // no project or its name is no clean file name.
    QString localAudioFile() const;
    QString remoteAudioFile() const;

    QString metaSource() override;
    // Transfer thread: only posts the result to the view.
    void fileTransferred(const QString& remote, const QString& local, bool isUpload,
                         const QString& message) override;

    // Child widgets and state, for tests; null while not built.
    QWidget* content() const { return m_content; }
    ZuQLineEdit* styleField() const { return m_styleField; }
    ZuAudioFileMiniPlayer* miniPlayer() const { return m_miniPlayer; }
    bool transferSucceeded() const { return m_transferSucceeded; }

public slots:
    void loginChanged();
    void projectPropertiesChanged(ZuMediaProjectProperties* projectProperties);
    void metaReturnPressed();
    void audioFileChanged();
    void updateAudioFile();

private:
    bool showsOwnProject() const;
    // The file name of the shown project's audio file, or empty.
    QString audioFileName() const;
    CovaTransferRelay* relay();
    // GUI thread: what a transfer reported for the local file.
    Q_INVOKABLE void transferEnded(const QString& local, const QString& message);

    quint64 m_projectId = 0;
    QPointer<ZuMediaProjectClient> m_client;
    QPointer<QWidget> m_content;
    QPointer<ZuQLineEdit> m_styleField;
    ZuAudioFileMiniPlayer* m_miniPlayer = nullptr;
    // Made at the first transfer; outlives the view while one is pending.
    QPointer<CovaTransferRelay> m_relay;
    bool m_transferSucceeded = false;
    bool m_editable = true;
};
