#pragma once

#include "cloud/inetfileinformer.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covametadata.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class CovaTransferRelay;
class ZuAudioFileMiniPlayer;
class ZuMediaProjectBuddy;
class ZuMediaProjectClient;

// A one-line banner for one user: the name, a mini player with the user's
// audio reference (at most 30 MB, replaceable on the own banner) and, in
// the editable form, the user's "skills" profile value.
class CovaUserHeaderView : public QWidget, public CovaMetaData, public INetFileInformer
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxReferenceBytes = 30000000;

    // The client is not owned; user 0 shows nobody.
    CovaUserHeaderView(QWidget* parent, ZuMediaProjectClient* client, quint64 userId);
    // Leaves the transfers and "Stereo Out" before the player goes.
    ~CovaUserHeaderView() override;

    // Rebuilds the banner only when the form changes.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // Rebuilds the banner for the user.
    void showUser(quint64 userId);
    quint64 shownUser() const { return m_shownUser; }

    QString metaSource() override;
    // Transfer thread: only posts the result to the view.
    void fileTransferred(const QString& remote, const QString& local, bool isUpload,
                         const QString& message) override;

    // Child widgets and state, for tests; null while not built.
    QWidget* content() const { return m_content; }
    ZuQLineEdit* metaField() const { return m_metaField; }
    QLabel* nameLabel() const { return m_nameLabel; }
    ZuAudioFileMiniPlayer* miniPlayer() const { return m_miniPlayer; }
    bool isDownloaded() const { return m_downloaded; }

public slots:
    void loginChanged();
    void buddyChanged(ZuMediaProjectBuddy* buddy);
    void metaReturnPressed();
    void audioFileChanged();
    void updateAudioFile();

private:
    bool showsOwnUser() const;
    void removePlayer();
    // GUI thread: what a transfer reported for the local file.
    Q_INVOKABLE void transferEnded(const QString& local, const QString& message);

    QString m_nameText;
    quint64 m_shownUser = 0;
    QPointer<ZuMediaProjectClient> m_client;
    QPointer<QWidget> m_content;
    QPointer<ZuQLineEdit> m_metaField;
    QPointer<QLabel> m_nameLabel;
    ZuAudioFileMiniPlayer* m_miniPlayer = nullptr;
    // Made at the first transfer; outlives the view while one is pending.
    QPointer<CovaTransferRelay> m_relay;
    bool m_downloaded = false;
    bool m_editable = false;
};
