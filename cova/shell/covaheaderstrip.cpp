/*
 * Lays a banner over a view in thirds of its width and connects its mini player to the mixer's
 * default output channel. The result is a plain struct of pointers to widgets built under one
 * content widget, so copying the struct copies no widget. The player is also a source of the
 * output channel, which widget ownership does not cover, so removePlayer undoes that entry before
 * it deletes the player.
 */
#include "cova/shell/covaheaderstrip.h"

#include "audio/zuaudiochannel.h"
#include "audio/zuaudiomixer.h"
#include "controls/zuqlineedit.h"
#include "views/zuaudiofileminiplayer.h"

#include <QFrame>
#include <QLabel>

namespace {

const QString kHeaderFontFamily = QStringLiteral("PT sans");
const QString kHeaderContentStyle = QStringLiteral("background: transparent;");
const QString kHeaderFieldStyle = QStringLiteral(
    "QLineEdit { background: rgba(0, 0, 0, 100); selection-background-color: rgb(0, 0, 0); color: #FFFFFF; }");
const QString kHeaderNameStyle = QStringLiteral("color: #80f0f0;");
const QString kHeaderFrameStyle = QStringLiteral("border: 2px solid #80f0f0;");
const QColor kHeaderWaveformColor(QStringLiteral("#80f0f0"));
constexpr int kHeaderFontPixels = 18;
constexpr int kHeaderFieldMaxLength = 39;
constexpr int kHeaderOutputPort = 0;

ZuAudioChannel* headerDefaultOutput()
{
    ZuAudioMixer* mixer = ZuAudioMixer::instance();
    // Without a mixer there is no output: the banner is still built, but its player is not
    // connected.
    return mixer ? mixer->defaultOutputChannel() : nullptr;
}

} // namespace

CovaHeaderStrip CovaHeaderStrip::build(QWidget* view, const QString& name, const QString& audioFile, bool withField,
                                       int frameThirds, bool canSelectFile)
{
    CovaHeaderStrip strip;
    strip.content = new QWidget(view);
    strip.content->setStyleSheet(kHeaderContentStyle);
    strip.content->setFixedSize(view->size());
    strip.content->show();
    QFont font;
    font.setPixelSize(kHeaderFontPixels);
    font.setFamily(kHeaderFontFamily);
    // Sizes are taken once, so the view needs its final size before the call. The division rounds
    // down: a view 1000 wide gives thirds of 333, the field starts at 668 and is 329 wide, and the
    // spare pixel stays at the right.
    const int u = view->width() / 3;
    const int h = view->height();

    if (withField) {
        strip.field = new ZuQLineEdit(strip.content);
        strip.field->setFixedSize(u - 4, h - 4);
        strip.field->move(2 * u + 2, 2);
        strip.field->setMaxLength(kHeaderFieldMaxLength);
        strip.field->setFont(font);
        strip.field->setStyleSheet(kHeaderFieldStyle);
        strip.field->show();
    }

    // Names of other users and their projects are shown as they are.
    strip.nameLabel = new QLabel(strip.content);
    strip.nameLabel->setTextFormat(Qt::PlainText);
    strip.nameLabel->setText(name);
    strip.nameLabel->setFixedSize(u - 6, h - 4);
    strip.nameLabel->move(4, 2);
    strip.nameLabel->setFont(font);
    strip.nameLabel->setStyleSheet(kHeaderNameStyle);
    strip.nameLabel->setAlignment(Qt::AlignCenter);
    strip.nameLabel->show();

    // With thirds of 333, two thirds give a frame of 666 - 4 = 662. Next to a field just one third
    // fits, as a wider frame would reach into the field's place.
    const int frameWidth = frameThirds * u;
    strip.frame = new QFrame(strip.content);
    strip.frame->setStyleSheet(kHeaderFrameStyle);
    strip.frame->setFixedSize(frameWidth - 4, h - 4);
    strip.frame->move(u + 2, 2);
    strip.frame->show();

    strip.miniPlayer = new ZuAudioFileMiniPlayer(audioFile, strip.frame, nullptr);
    strip.miniPlayer->canSelectFile = canSelectFile;
    // Four less than the frame each way and moved in by 2, so the frame's 2 pixel border stays
    // visible all round.
    strip.miniPlayer->setFixedSize(frameWidth - 8, h - 8);
    strip.miniPlayer->move(2, 2);
    strip.miniPlayer->backgroundColor = Qt::black;
    strip.miniPlayer->waveformColor = kHeaderWaveformColor;
    strip.miniPlayer->update();
    strip.miniPlayer->show();
    if (ZuAudioChannel* output = headerDefaultOutput())
        output->addSource(strip.miniPlayer->player(), false, kHeaderOutputPort);
    return strip;
}

void CovaHeaderStrip::removePlayer(ZuAudioFileMiniPlayer*& miniPlayer)
{
    if (!miniPlayer)
        return;
    // The audio thread must not meet the player once it is gone.
    if (ZuAudioChannel* output = headerDefaultOutput())
        output->removeSource(miniPlayer->player(), -1);
    delete miniPlayer;
    // Clears the caller's own pointer through the reference, so a second call does nothing; other
    // copies of the struct keep the old address.
    miniPlayer = nullptr;
}
