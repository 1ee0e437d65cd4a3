#pragma once

#include "audio/zuaudiofileplayer.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class ZuAudioFileMiniPlayerOverlay;
class ZuMediaImage;

// A strip that shows the waveform of one audio file and plays it on a
// click; a file can be dropped on it or chosen. Its owner sets the look
// and the click behaviour through the public fields right after making it.
class ZuAudioFileMiniPlayer : public QWidget
{
    Q_OBJECT

public:
    // Without a player the strip makes one of its own and deletes it with itself.
    ZuAudioFileMiniPlayer(const QString& audioFile, QWidget* parent, ZuAudioFilePlayer* player);
    ~ZuAudioFileMiniPlayer() override;

    ZuAudioFilePlayer* player() const { return m_player; }
    // The play-position layer over the strip.
    ZuAudioFileMiniPlayerOverlay* overlay() const { return m_overlay; }

    // Asks for a ".wav" file; the player loads it (a cancelled dialog keeps the loaded one).
    void selectAudioFile();
    void removeAudioFile();

    QColor backgroundColor;
    QColor waveformColor;
    QColor hintColor;
    // Drawn while no file is loaded.
    QString hintText;
    // A click without a file chooses one; a drop loads one.
    bool canSelectFile = true;
    // The right button opens the file menu; the left one no longer plays.
    bool contextMenuMode = false;
    // A click plays from the clicked position.
    bool clickLocates = false;

signals:
    void miniPlayerMousePressed();

public slots:
    void imageChanged(ZuMediaImage* image);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool hasFile() const;
    void showFileMenu(const QPoint& position);

    QPointer<ZuAudioFilePlayer> m_player;
    ZuAudioFileMiniPlayerOverlay* m_overlay = nullptr;
    bool m_ownsPlayer = false;
};
