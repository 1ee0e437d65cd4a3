/*
 * Draws a vertical line at the play position over a mini player. The overlay listens to the
 * player's LocateId value, and each change only schedules a repaint; paintEvent then reads
 * position and duration afresh, so no position is stored here.
 */
#include "views/zuaudiofileminiplayeroverlay.h"

#include "audio/zuaudiofileplayer.h"
#include "framework/qguivalue.h"
#include "views/zuaudiofileminiplayer.h"

#include <QPainter>

ZuAudioFileMiniPlayerOverlay::ZuAudioFileMiniPlayerOverlay(ZuAudioFileMiniPlayer* miniPlayer,
                                                           const QColor& lineColor)
    : QWidget(miniPlayer)
    , m_lineColor(lineColor)
    , m_miniPlayer(miniPlayer)
{
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    // Clicks and drops belong to the strip below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (ZuAudioFilePlayer* player = miniPlayer ? miniPlayer->player() : nullptr) {
        if (QGuiValue* locate = player->valueById(ZuAudioFilePlayer::LocateId))
            locate->connectListener(this);
    }
}

void ZuAudioFileMiniPlayerOverlay::valueChanged(QGuiValue*)
{
    update();
}

void ZuAudioFileMiniPlayerOverlay::paintEvent(QPaintEvent*)
{
    // The ground stays transparent: the waveform shows through.
    QPainter painter(this);
    ZuAudioFilePlayer* player = m_miniPlayer ? m_miniPlayer->player() : nullptr;
    if (!player)
        return;
    const double position = player->position();
    const double duration = player->duration();
    // Nothing is drawn at position 0, and a zero duration must not reach the division below.
    if (position <= 0.0 || duration <= 0.0)
        return;
    // Linear mapping: position 30 of 120 on a 400 pixel wide overlay gives x = 100. At the very
    // end x equals the width, one pixel past the last column.
    const int x = static_cast<int>(width() * (position / duration));
    painter.setPen(m_lineColor);
    painter.drawLine(x, 0, x, height());
}
