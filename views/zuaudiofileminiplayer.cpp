/*
 * Shows a file's waveform and turns mouse presses into changes of the player's locate and play
 * values. The player holds the file: a dialog, menu or drop hands it a path, and its
 * audioFileChanged signal brings the repaint. Painting fetches the waveform image from the shared
 * media pool and listens to it, so a changed image repaints the strip again. The overlay is a
 * separate widget kept at the strip's size.
 */
#include "views/zuaudiofileminiplayer.h"

#include "audio/files/zuaudiofile.h"
#include "audio/files/zumediaimage.h"
#include "audio/files/zumediapool.h"
#include "audio/zuaudiofileplayer.h"
#include "framework/qguivalue.h"
#include "framework/zumenufactory.h"
#include "framework/zuutilities.h"
#include "media/zumediadrag.h"
#include "views/zuaudiofileminiplayeroverlay.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace {

const QColor kMiniPlayerHintColor(104, 104, 104);
const QColor kMiniPlayerLineColor(Qt::red);

} // namespace

ZuAudioFileMiniPlayer::ZuAudioFileMiniPlayer(const QString& audioFile, QWidget* parent, ZuAudioFilePlayer* player)
    : QWidget(parent)
    , backgroundColor(Qt::black)
    , waveformColor(Qt::white)
    , hintColor(kMiniPlayerHintColor)
    , m_player(player)
{
    // Without this Qt delivers no drag or drop events to the widget.
    setAcceptDrops(true);
    if (!m_player) {
        m_player = new ZuAudioFilePlayer;
        m_ownsPlayer = true;
    }
    // Loaded before the connect below, so this first file causes no update through the signal.
    m_player->setAudioFile(audioFile);
    connect(m_player, &ZuAudioFilePlayer::audioFileChanged, this, QOverload<>::of(&QWidget::update));
    m_overlay = new ZuAudioFileMiniPlayerOverlay(this, kMiniPlayerLineColor);
    m_overlay->setFixedSize(size());
}

ZuAudioFileMiniPlayer::~ZuAudioFileMiniPlayer()
{
    // A player passed in is left alone; an own one that is already gone reads as null here.
    if (m_ownsPlayer)
        delete m_player.data();
}

// Also false once the player has been deleted, so after true m_player can be used directly.
bool ZuAudioFileMiniPlayer::hasFile() const
{
    return m_player && m_player->audioFile();
}

void ZuAudioFileMiniPlayer::selectAudioFile()
{
    if (!m_player)
        return;
    const QPointer<ZuAudioFileMiniPlayer> self(this);
    const QString path =
        getOpenFilePath(this, tr("Select Audio File"), m_player->folder(), tr("Audio Files (*.wav)"));
    // Cancelling is no choice: the loaded file stays. The dialog's loop may
    // have closed the strip.
    if (self && m_player && !path.isEmpty())
        m_player->setAudioFile(path);
}

void ZuAudioFileMiniPlayer::removeAudioFile()
{
    // Unloading takes the same setter as loading, with an empty path.
    if (m_player)
        m_player->setAudioFile(QString());
}

void ZuAudioFileMiniPlayer::imageChanged(ZuMediaImage*)
{
    update();
}

void ZuAudioFileMiniPlayer::mousePressEvent(QMouseEvent* event)
{
    if (!m_player)
        return;
    if (!contextMenuMode) {
        if (hasFile() && (event->buttons() & Qt::LeftButton)) {
            // The position goes back to the start before play is toggled.
            m_player->valueById(ZuAudioFilePlayer::LocateId)->setValue(0.0);
            m_player->valueById(ZuAudioFilePlayer::PlayId)->toggle();
        } else if (canSelectFile) {
            selectAudioFile();
        }
    } else if (event->buttons() & Qt::RightButton) {
        showFileMenu(event->globalPos());
        return;
    }
    // Reached in both modes. In menu mode a press without the right button comes here; in plain
    // mode this follows the toggle above, and the values set here then decide position and
    // playing.
    if (clickLocates && hasFile() && width() > 0) {
        // Rounds to the nearest pixel, then takes the share of the width: 149.6 becomes 150, and
        // in a strip 600 wide that locates at 0.25. The width test above prevents a division by
        // zero.
        const double x = std::floor(event->localPos().x() + 0.5);
        if (QGuiValue* locate = m_player->valueById(ZuAudioFilePlayer::LocateId))
            locate->setValue(x / width());
        if (QGuiValue* play = m_player->valueById(ZuAudioFilePlayer::PlayId))
            play->setValue(1.0);
    }
}

void ZuAudioFileMiniPlayer::showFileMenu(const QPoint& position)
{
    QMenu* menu = ZuMenuFactory::createMenu(QString(), this);
    QAction* select = menu->addAction(tr("Select Audio File"));
    QAction* remove = menu->addAction(tr("Remove Audio File"));
    remove->setEnabled(hasFile());
    QAction* chosen = ZuMenuFactory::exec(menu, position);
    // The menu's actions are deleted with it; below, their pointers are only compared, never
    // followed. A result that is neither action changes nothing.
    delete menu;
    if (chosen == select)
        selectAudioFile();
    else if (chosen == remove)
        removeAudioFile();
}

void ZuAudioFileMiniPlayer::paintEvent(QPaintEvent* event)
{
    {
        // The enclosing braces end this painter before image->paint is given the same widget,
        // since Qt allows one active painter per paint device.
        QPainter painter(this);
        painter.fillRect(rect(), backgroundColor);
        if (!hasFile()) {
            if (!hintText.isEmpty()) {
                painter.setPen(hintColor);
                painter.drawText(rect(), Qt::AlignCenter, hintText);
            }
            return;
        }
    }
    ZuAudioFile* file = m_player->audioFile();
    ZuMediaPool* pool = ZuMediaPool::instance();
    ZuMediaImage* image = pool ? pool->audioImage(file) : nullptr;
    const double duration = file->length();
    // Leaves just the background when there is no image; the length test also protects the
    // division below.
    if (!image || duration <= 0.0)
        return;
    // Painting runs repeatedly, so the old connection is dropped first. Otherwise ten paints would
    // leave ten connections, and one change would call the slot ten times.
    disconnect(image, &ZuMediaImage::imageChanged, this, nullptr);
    connect(image, &ZuMediaImage::imageChanged, this, &ZuAudioFileMiniPlayer::imageChanged);
    image->setColor(waveformColor);
    // The scale is pixels per second, fitting the whole file into the strip: 600 pixels for 3
    // seconds give 200.
    image->paint(this, event->region(), 0.0, duration, width() / duration, height());
}

void ZuAudioFileMiniPlayer::resizeEvent(QResizeEvent* event)
{
    // The overlay has a fixed size and sits in no layout, so it must be resized by hand.
    m_overlay->setFixedSize(event->size());
    update();
}

void ZuAudioFileMiniPlayer::dragEnterEvent(QDragEnterEvent* event)
{
    // An enter event that is not accepted keeps Qt from delivering the drop here.
    if (canSelectFile && ZuMediaDrag().canDecode(event))
        event->acceptProposedAction();
}

void ZuAudioFileMiniPlayer::dropEvent(QDropEvent* event)
{
    if (!canSelectFile || !m_player)
        return;
    const QList<ZuMediaDragItem> items = ZuMediaDrag().decode(event);
    if (items.isEmpty())
        return;
    // Only the first of several dropped items is loaded.
    m_player->setAudioFile(items.first().fileName);
    event->acceptProposedAction();
}
