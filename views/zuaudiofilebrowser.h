#pragma once

#include "audio/zuaudiofileplayer.h"
#include "views/zuguivaluelist.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
class ZuGuiPanel;

// The preview player's window: a folder button, the list of the folder's
// audio files (choosing one loads it) and room for the player's panel.
class ZuAudioFileBrowser : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 160;

    // Without a player the browser makes one of its own and deletes it with
    // itself. An empty folder keeps the player's.
    ZuAudioFileBrowser(const QString& folder, QWidget* parent, ZuAudioFilePlayer* player);
    ~ZuAudioFileBrowser() override;

    ZuAudioFilePlayer* player() const { return m_player; }
    ZuGuiValueList* fileList() const { return m_fileList; }
    QPushButton* folderButton() const { return m_folderButton; }
    // The player's skin panel; outside the layouts while the skin has none.
    ZuGuiPanel* playerPanel() const { return m_panel; }

signals:
    void fileSelected(QString path);

public slots:
    // Asks for a folder; a chosen one becomes the player's.
    void pathClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ZuGuiValueList> m_fileList;
    QPushButton* m_folderButton = nullptr;
    QPointer<ZuAudioFilePlayer> m_player;
    ZuGuiPanel* m_panel = nullptr;
    bool m_ownsPlayer = false;
};
