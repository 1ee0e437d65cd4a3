// The visible check: every widget of the family drawn in its states from
// synthetic images (one flat colour per frame), probed at chosen pixels and
// saved as build/snapshots/controls-a.png.
#include "controls/controltestkit.h"
#include "controls/qdragbutton.h"
#include "controls/qflipbutton.h"
#include "controls/qguibutton.h"
#include "controls/qguicolorpicker.h"
#include "controls/qguidisabledoffonbutton.h"
#include "controls/qguiimage.h"
#include "controls/qguimovie.h"
#include "controls/qguionoffbutton.h"
#include "controls/qguitabmovie.h"
#include "controls/qimageview.h"
#include "controls/zudragrunner.h"
#include "controls/zufolderlistview.h"
#include "controls/zugradientframe.h"
#include "controls/zuguicolorbutton.h"
#include "controls/zuguiplaintextedit.h"
#include "controls/zuguitableview.h"
#include "controls/zuqlineedit.h"
#include "controls/zuzoomscrollbar.h"
#include "framework/izucolorhandler.h"
#include "framework/qguivalue.h"
#include "support/testnodes.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvanta::test;

namespace {

// Flat, widely separated colours: a single pixel is enough to tell which frame a control has
// drawn.
const QColor kOff(80, 80, 80);
const QColor kOn(250, 200, 0);
const QColor kFrame0(220, 40, 40);
const QColor kFrame1(40, 180, 60);
const QColor kFrame2(40, 90, 230);
const QColor kCaption(255, 255, 255);

// The gallery and its probes: each picture is checked where it is taken.
class Gallery : public ::testing::Test
{
protected:
    // Builds the images the controls load by path. Frames are stacked downwards unless the last
    // argument is false, which puts them side by side. The probe positions below depend on these
    // frame sizes.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        onOff = writeStrip(m_dir.path(), "onoff.png", QSize(40, 20), {kOff, kOn});
        onOffSide = writeStrip(m_dir.path(), "onoffside.png", QSize(40, 20), {kOff, kOn}, false);
        three = writeStrip(m_dir.path(), "three.png", QSize(40, 20), {kFrame0, kFrame1, kFrame2});
        threeSide = writeStrip(m_dir.path(), "threeside.png", QSize(30, 20), {kFrame0, kFrame1, kFrame2}, false);
        picture = writeStrip(m_dir.path(), "picture.png", QSize(48, 32), {kFrame2});
        frameOnly = writeOutline("outline.png", QSize(40, 24), kFrame1);
        tabStrip = writeStrip(m_dir.path(), "tabs.png", QSize(90, 24), {kFrame0, kFrame1, kFrame2});
        captions = writeCaptionStrip("captions.png", QSize(90, 24), 3);
    }

    // An opaque border two pixels wide around a transparent middle.
    QString writeOutline(const QString& name, const QSize& size, const QColor& colour)
    {
        // The format needs an alpha channel for the clear middle, and a new QImage holds undefined
        // pixels until it is filled.
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(0, 0), size), colour);
        // With the default mode, painting a transparent colour would change nothing. Source mode
        // replaces the pixels, alpha included, and so cuts the hole.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Starts 2 pixels in and is 4 smaller both ways: an outline of 40 by 24 gets a clear area
        // of 36 by 20, which contains the probe at (20, 10).
        painter.fillRect(QRect(QPoint(2, 2), size - QSize(4, 4)), Qt::transparent);
        painter.end();
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        image.save(path);
        return path;
    }

    // A caption strip: in every frame, a white bar in the middle rows of each tab.
    QString writeCaptionStrip(const QString& name, const QSize& frame, int tabs)
    {
        // One frame per tab, stacked: three frames of 24 rows make an image 72 rows high.
        QImage image(frame.width(), frame.height() * tabs, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        const int tabWidth = frame.width() / tabs;
        QPainter painter(&image);
        for (int f = 0; f < tabs; ++f) {
            // Each bar keeps 4 pixels from the sides of its tab. With tabs 30 wide, the third bar
            // in frame 0 covers columns 64 to 85 and rows 8 to 15, so (75, 12) lies on it and (15,
            // 4) is above the first bar.
            for (int t = 0; t < tabs; ++t)
                painter.fillRect(QRect(t * tabWidth + 4, f * frame.height() + 8, tabWidth - 8, 8), kCaption);
        }
        painter.end();
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        image.save(path);
        return path;
    }

    // Grabs the widget, checks the pixels and adds the picture.
    void take(const QString& caption, QWidget* widget, const QList<Probe>& probes, int tolerance = 3)
    {
        // Passes the call on to the shared gallery with this fixture's default tolerance of 3, so
        // every picture ends up in the same file.
        gallery.take(caption, widget, probes, tolerance);
    }

    QTemporaryDir m_dir;
    WidgetGallery gallery;
    QString onOff;
    QString onOffSide;
    QString three;
    QString threeSide;
    QString picture;
    QString frameOnly;
    QString tabStrip;
    QString captions;
};

// A colour source with a fixed answer that ignores writes. Its three channels differ by 18, more
// than the probe tolerance, so a picker that swapped channels would fail.
class Swatch : public IZuColorHandler
{
public:
    QColor color() const override { return QColor(143, 161, 179); }
    void setColor(const QColor&) override {}
    bool canEditColor() const override { return true; }
};

} // namespace

TEST_F(Gallery, ControlsInEachState)
{
    // The centre of a 40 by 20 frame, the size of most strips used here.
    const QPoint middle(20, 10);

    // Two-state buttons.
    {
        QGuiValue value;
        QGuiOnOffButton button(nullptr, &value, onOff, false, true);
        take("on-off off", &button, {{middle, kOff}});
        value.setValue(1.0);
        take("on-off on", &button, {{middle, kOn}});
        value.setValue(0.0);
        // The value goes back to 0 first, so the expected colour is the off frame at half opacity
        // over what is behind the button.
        button.setEnabled(false);
        take("on-off disabled (0.5)", &button, {{middle, blend(kOff, behind(&button), 0.5)}});
        QGuiOnOffButton side(nullptr, &value, onOffSide, false, false);
        value.setValue(1.0);
        take("on-off side by side, on", &side, {{middle, kOn}});
        // The value is at 1.0 here, which alone would show the on frame; setOnState(false) must
        // bring the off frame back. The button is enabled again as well, or the colour would be
        // mixed with the background.
        button.setOnState(false);
        button.setEnabled(true);
        take("on-off on, state set off", &button, {{middle, kOff}});
    }
    {
        QGuiValue value;
        // Set before the button is built, which is given no image and no text of its own. The
        // probes at (1, 1) stay near the corner, away from the caption.
        value.setVisualName("Invite");
        QGuiOnOffButton text(nullptr, &value, 80, 22, false);
        take("text button off", &text, {{QPoint(1, 1), Qt::black}});
        value.setValue(1.0);
        take("text button on", &text, {{QPoint(1, 1), QColor(100, 100, 100)}});
    }

    // Three-state and flip buttons: the frame the state selects.
    {
        QGuiValue value;
        QGuiDisabledOffOnButton button(nullptr, three);
        button.setModel(&value);
        const QColor frames[] = {kFrame0, kFrame1, kFrame2};
        for (int state = 0; state < 3; ++state) {
            // This control takes the state number itself, 0, 1 or 2, not a level between 0 and 1.
            value.setValue(state);
            take(QString("disabled-off-on %1").arg(state), &button, {{middle, frames[state]}});
        }
    }
    {
        QGuiValue value;
        QFlipButton flip(nullptr, three);
        flip.setModel(&value);
        take("flip inactive", &flip, {{middle, kFrame0}});
        value.setValue(1.0);
        take("flip active", &flip, {{middle, kFrame1}});
        // The press must win over the active state and show frame 2. The matching release follows
        // the picture, so the button is not destroyed while held down.
        pressAt(&flip, middle);
        take("flip pressed", &flip, {{middle, kFrame2}});
        releaseAt(&flip, middle);
    }

    // Image push button: the overlays show through the image's clear middle.
    {
        QGuiValue value;
        QGuiButton button(nullptr, frameOnly, false);
        button.attachValue(&value);
        // Read once before the states change; the overlays below are worked out as mixes with this
        // colour, because the image is clear in the middle.
        const QColor window = behind(&button);
        take("image button off", &button, {{middle, window}, {QPoint(0, 0), kFrame1}});
        sendEnter(&button);
        take("image button hover", &button, {{middle, blend(QColor(20, 20, 20), window, 100 / 255.0)}});
        // Ends the hover before the value is switched on, so the next picture shows the on overlay
        // without the hover one.
        sendLeave(&button);
        value.setValue(1.0);
        take("image button on", &button, {{middle, blend(Qt::black, window, 200 / 255.0)}});
        value.setValue(0.0);
        // The probe moves to the opaque border here, since the clear middle would not show at what
        // opacity the image itself is drawn.
        button.setDisabledOpacity(0.3f);
        button.setEnabled(false);
        take("image button disabled (0.3)", &button, {{QPoint(0, 0), blend(kFrame1, window, 0.3)}});
    }

    // Drag buttons: normal, dragged out, drop target.
    {
        // Source and target have a value each, so the state of one button cannot change the other.
        QGuiValue sourceValue;
        QGuiValue targetValue;
        QDragButton source(nullptr, three, &sourceValue);
        QDragButton target(nullptr, three, &targetValue);
        take("drag button", &source, {{middle, kFrame1}});
        // Stands in for the real drag loop, which would wait for the mouse. It runs inside the
        // moveTo call below, while the source is still in its dragged-out state, so that picture
        // has to be taken here. Returning IgnoreAction reports that nothing was dropped.
        ZuDragRunner::setRunner([&](QDrag* drag, Qt::DropActions supported, Qt::DropAction) {
            take("drag button dragged out", &source, {{middle, kFrame0}});
            QDragEnterEvent enter(QPoint(2, 2), supported, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            // QWidget::event is protected, while QObject::event is public; the cast makes the call
            // compile, and virtual dispatch still reaches the button's own handler.
            static_cast<QObject*>(&target)->event(&enter);
            take("drag button drop target", &target, {{middle, kFrame2}});
            return Qt::IgnoreAction;
        });
        pressAt(&source, middle);
        // 40 pixels from the press, well past Qt's default start distance of 10, so the move
        // counts as a drag.
        moveTo(&source, QPoint(60, 10));
        // The runner is shared state and its lambda refers to locals of this block, so it must be
        // removed before they go out of scope.
        ZuDragRunner::setRunner(nullptr);
    }

    // Colour buttons.
    {
        QGuiValue value;
        ZuGuiColorButton button(nullptr, &value, false);
        button.setFixedSize(130, 28);
        // Both ends of each gradient get the same colour, so the face is flat and the probe does
        // not depend on its exact row.
        button.setColors(Qt::black, QColor(152, 155, 159), QColor(152, 155, 159), QColor(139, 172, 208),
                         QColor(139, 172, 208), Qt::black);
        button.setText("Play");
        const QPoint inner(8, 14);
        take("colour button off", &button, {{inner, QColor(152, 155, 159)}});
        value.setValue(1.0);
        take("colour button on", &button, {{inner, QColor(139, 172, 208)}});
        // Back to off before hovering, so the alternate colours are checked against the off face
        // and the disabled picture further down starts from it too.
        value.setValue(0.0);
        button.setAlternateColors(QColor(243, 243, 243), QColor(243, 243, 243));
        sendEnter(&button);
        take("colour button hover", &button, {{inner, QColor(243, 243, 243)}});
        sendLeave(&button);
        button.setEnabled(false);
        take("colour button disabled", &button,
             {{inner, blend(QColor(152, 155, 159), behind(&button), 0.5)}});
    }

    // Pictures and coloured boxes.
    {
        QGuiImage image(nullptr, picture);
        take("image", &image, {{QPoint(24, 16), kFrame2}});
        QGuiImage box(nullptr, kFrame0, "12", Qt::white, 40, 24);
        box.setHoverColor(Qt::yellow);
        take("colour box", &box, {{QPoint(1, 1), kFrame0}});
        // A hover colour is set, yet the box itself must keep its fill at (1, 1).
        sendEnter(&box);
        take("colour box hover", &box, {{QPoint(1, 1), kFrame0}});
        QImageView view(picture);
        // The last pixel of the 48 by 32 picture, which shows that the view reaches the full image
        // size.
        take("image view", &view, {{QPoint(47, 31), kFrame2}});
    }

    // Filmstrips.
    {
        QGuiValue value;
        QGuiMovie movie(nullptr, three, 3, false, false);
        movie.setModel(&value);
        // Three frames leave two steps, so 0.5 * 2 = 1 selects the middle frame and 1.0 the last.
        const struct
        {
            double value;
            QColor colour;
        } steps[] = {{0.0, kFrame0}, {0.5, kFrame1}, {1.0, kFrame2}};
        for (const auto& step : steps) {
            value.setValue(step.value);
            take(QString("movie %1").arg(step.value), &movie, {{middle, step.colour}});
        }
        QGuiMovie horizontal(nullptr, threeSide, 3, true, false);
        // The loop left the value at 1.0. The new movie must take that over when the model is set,
        // as no change follows.
        horizontal.setModel(&value);
        take("horizontal movie 1", &horizontal, {{QPoint(15, 10), kFrame2}});
    }
    {
        QGuiValue value;
        QGuiTabMovie tabs(nullptr, tabStrip, captions, 3, false, false);
        tabs.setModel(&value);
        // The value is untouched, so tab 0 stays selected and frame 0 fills the whole strip. The
        // caption of tab 2 is expected at half opacity over that colour, while the caption of tab
        // 0 stays pure white.
        tabs.disableTab(2);
        take("tab movie, tab 2 disabled", &tabs,
             {{QPoint(15, 4), kFrame0}, {QPoint(15, 12), kCaption}, {QPoint(75, 12), blend(kCaption, kFrame0, 0.5)}},
             3);
    }

    // Frames, views and editors.
    {
        // Declared before the picker, which gets its address, so it outlives the picker.
        Swatch swatch;
        QGuiColorPicker picker(nullptr, &swatch);
        picker.setFixedSize(28, 11);
        take("colour picker", &picker, {{QPoint(27, 10), QColor(143, 161, 179)}});

        ZuGradientFrame plain;
        plain.setFixedSize(120, 40);
        take("gradient frame", &plain, {{QPoint(60, 0), Qt::white}, {QPoint(60, 35), QColor(225, 225, 225)}});
        ZuGradientFrame track;
        track.setFixedSize(120, 40);
        // Must run before applyTrackColors, which is given just the frame and takes its colours
        // from state kept between calls. The probes expect the colours of the first track.
        nextTrackColors(true);
        applyTrackColors(&track);
        take("gradient frame, first track", &track,
             {{QPoint(60, 0), QColor(64, 48, 48)}, {QPoint(60, 35), QColor(32, 16, 16)}});

        // The holder keeps the node alive for the view, which gets a bare pointer. Being declared
        // first, it is destroyed after the view.
        NodePtr<ZuNode> node(new ZuNode("ZuMediaTrack"));
        node->setName("Drums");
        ZuFolderListView folder(node.get(), nullptr);
        folder.setFixedSize(248, 40);
        take("folder header", &folder, {{QPoint(247, 0), Qt::white}});

        ZuZoomScrollBar bar(Qt::Horizontal);
        bar.setFixedSize(200, 17);
        // An empty probe list: this picture, like those of the table and the editors below, is
        // added to be looked at, with no pixel compared.
        take("zoom scroll bar", &bar, {});

        // The model owns the items set on it, but the table does not own the model, so the model
        // is declared first and outlives it. The second column is left empty.
        QStandardItemModel model(2, 2);
        model.setItem(0, 0, new QStandardItem("Anna"));
        model.setItem(1, 0, new QStandardItem("Bob"));
        ZuGuiTableView table;
        table.setModel(&model);
        table.setFixedSize(200, 80);
        take("table view", &table, {});

        ZuGuiPlainTextEdit editor;
        editor.setFixedSize(200, 50);
        editor.setPlainText("Hello, see you at the session.");
        take("message editor", &editor, {});
        ZuQLineEdit line;
        line.setFixedSize(200, 24);
        line.setText("search");
        take("line edit", &line, {});
    }

    // Saving comes last, after every picture has been added. An empty path means it failed, and
    // the ASSERT ends the test before the size of a file that is not there is checked.
    const QString saved = gallery.save("controls-a");
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_GT(QFileInfo(saved).size(), 0);
}
