#pragma once

#include "cloud/inetfileinformer.h"
#include "cova/shell/covametadata.h"
#include "cova/shell/covatransferrelay.h"

#include <QPointer>
#include <QWidget>

class QGuiImage;
class QGuiOnOffButton;
class QTextEdit;
class ZuAudioFileMiniPlayer;
class ZuMediaProjectClient;
class ZuQLineEdit;

// The left half of the "Profile" page: the logged-in user edits the
// profile fields and the audio reference (at most 30 seconds), which is
// copied into the user's local folder and uploaded; a missing local copy
// is downloaded when the page shows.
class CovaProfileUserView : public QWidget, public CovaMetaData, public INetFileInformer
{
    Q_OBJECT

public:
    static constexpr double kMaxReferenceSeconds = 30.0;

    CovaProfileUserView(QWidget* parent, ZuMediaProjectClient* client, int width, int height);
    // Leaves the transfers and "Stereo Out" before the player goes.
    ~CovaProfileUserView() override;

    QString metaSource() override;
    // Transfer thread: only posts the result to the view.
    void fileTransferred(const QString& remote, const QString& local, bool isUpload,
                         const QString& message) override;

    // Child widgets, for the main window's tests.
    ZuQLineEdit* cityField() const { return m_city; }
    ZuQLineEdit* skillsField() const { return m_skills; }
    QTextEdit* aboutEditor() const { return m_about; }
    ZuAudioFileMiniPlayer* miniPlayer() const { return m_miniPlayer; }
    QGuiOnOffButton* saveButton() const { return m_saveButton; }
    QGuiOnOffButton* visibilityCheckBox() const { return m_checkBox; }
    bool isDownloaded() const { return m_downloaded; }
    CovaTransferRelay* transferRelay() const { return m_relay; }

public slots:
    void deleteAccountClicked();
    void saveProfileClicked();
    void loginChanged();
    void audioFileChanged();
    void folderButtonAction();
    void checkboxClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ZuQLineEdit* addLineField(int x, int y, int width, const QString& key, const QString& placeholder);
    void fillFields();
    void clearFields();
    void uploadReference();
    // GUI thread: what a transfer reported.
    Q_INVOKABLE void transferEnded(const QString& local, const QString& message);

    ZuQLineEdit* m_city = nullptr;
    ZuQLineEdit* m_country = nullptr;
    ZuQLineEdit* m_language = nullptr;
    ZuQLineEdit* m_skills = nullptr;
    ZuQLineEdit* m_instruments = nullptr;
    ZuQLineEdit* m_band = nullptr;
    ZuQLineEdit* m_genre = nullptr;
    QTextEdit* m_about = nullptr;
    QPointer<ZuMediaProjectClient> m_client;
    ZuAudioFileMiniPlayer* m_miniPlayer = nullptr;
    QGuiOnOffButton* m_checkBox = nullptr;
    QGuiOnOffButton* m_playButton = nullptr;
    QGuiOnOffButton* m_saveButton = nullptr;
    QGuiImage* m_folderButton = nullptr;
    // Made at the first download; outlives the view while one is pending.
    QPointer<CovaTransferRelay> m_relay;
    bool m_downloaded = false;
};
