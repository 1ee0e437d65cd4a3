#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QGuiValue;
class ZuAudioFileMiniPlayer;

// The transparent layer over a mini player that draws the play position as
// a vertical line; it repaints on every change of the player's "Locate".
class ZuAudioFileMiniPlayerOverlay : public QWidget
{
    Q_OBJECT

public:
    ZuAudioFileMiniPlayerOverlay(ZuAudioFileMiniPlayer* miniPlayer, const QColor& lineColor);

    QColor lineColor() const { return m_lineColor; }

public slots:
    void paintEvent(QPaintEvent* event) override;
    void valueChanged(QGuiValue* value);

private:
    QColor m_lineColor;
    QPointer<ZuAudioFileMiniPlayer> m_miniPlayer;
};
