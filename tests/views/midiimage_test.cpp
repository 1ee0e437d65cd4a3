// The notes of a MIDI clip: pairing of note-ons and note-offs, rows at the
// ruler's lane height, recolouring in place and times far beyond any
// geometry.
#include "audio/files/zumediafile.h"
#include "framework/qguivalue.h"
#include "media/zumediaclip.h"
#include "midi/zumidievent.h"
#include "support/testnodes.h"
#include "views/heldpixel.h"
#include "views/zumidiimage.h"
#include "views/zutimelineview.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using ClipPtr = orvanta::test::NodePtr<ZuMediaClip>;

// One raw MIDI message. The high half of the status is the kind, 0x9 for note-on and 0x8 for
// note-off, and the low half is the channel. Times are in seconds.
struct Event
{
    int status;
    int number;
    int velocity;
    double time;
};

using Note = ZuMidiImage::Note;

// The events are added in the order given. The clip belongs to the returned pointer; the images
// built on it get a bare pointer and do not keep it alive.
ClipPtr makeClip(const std::vector<Event>& events)
{
    ClipPtr clip(new ZuMediaClip(ZuMediaFile::kMidi));
    clip->setColor(QColor(20, 200, 120));
    for (const Event& e : events)
        clip->addMidiEvent(ZuMidiEvent(e.status, e.number, e.velocity, e.time, 0));
    return clip;
}

// Copies the notes and orders them by x, then by number, so tests can compare by index whatever
// order the image keeps them in. Two notes equal in both have no fixed order.
std::vector<Note> notesOf(ZuMidiImage& image)
{
    std::vector<Note> notes;
    for (const Note& note : image.notes())
        notes.push_back(note);
    std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return a.rect.x() != b.rect.x() ? a.rect.x() < b.rect.x() : a.number < b.number;
    });
    return notes;
}

} // namespace

TEST(MidiImage, PairsNoteOnsWithNoteOffs)
{
    const struct
    {
        const char* what;
        std::vector<Event> events;
        // Traced for the first case: x is 1.0 s x 12 = 12 and the width is (2.0 - 1.0) x 12 = 12.
        // Note 60 lies 128 - 60 = 68 rows down, at 68 x 2 = 136. In the overlapping case the first
        // note-off closes the note-on at 1.0 and the second closes the one at 2.0, so both notes
        // are 24 wide.
        std::vector<QRect> rects; // sorted by x; xZoom 12, yZoom 256 (rows of 2)
    } cases[] = {
        {"note-off closes", {{0x90, 60, 100, 1.0}, {0x80, 60, 0, 2.0}}, {QRect(12, 136, 12, 2)}},
        {"velocity 0 closes", {{0x90, 60, 100, 1.0}, {0x90, 60, 0, 1.5}}, {QRect(12, 136, 6, 2)}},
        {"channel ignored", {{0x93, 60, 100, 1.0}, {0x85, 60, 0, 2.0}}, {QRect(12, 136, 12, 2)}},
        {"unmatched on draws nothing", {{0x90, 60, 100, 1.0}, {0x80, 61, 0, 2.0}}, {}},
        {"off first draws nothing", {{0x80, 60, 0, 0.5}, {0x90, 60, 100, 1.0}}, {}},
        {"same number overlapping: earlier on first",
         {{0x90, 60, 100, 1.0}, {0x90, 60, 90, 2.0}, {0x80, 60, 0, 3.0}, {0x80, 60, 0, 4.0}},
         {QRect(12, 136, 24, 2), QRect(24, 136, 24, 2)}},
        {"other events skipped", {{0x90, 64, 100, 0.0}, {0xB0, 64, 1, 0.5}, {0xE0, 0, 64, 0.6}, {0x80, 64, 0, 1.0}},
         {QRect(0, 128, 12, 2)}},
    };
    // The horizontal zoom is not set, so the expected x and widths rest on the ruler's own
    // starting value of 12.
    ZuTimelineView ruler(nullptr, nullptr);
    ruler.yZoomValue()->setValue(256.0);
    for (const auto& c : cases) {
        ClipPtr clip = makeClip(c.events);
        ZuMidiImage image(clip.get(), &ruler, nullptr);
        std::vector<Note> notes = notesOf(image);
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(notes.size(), c.rects.size()) << c.what;
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_EQ(notes[i].rect, c.rects[i]) << c.what << " note " << i;
    }
}

TEST(MidiImage, RowsFollowTheLaneHeight)
{
    const struct
    {
        // The rows follow y = trunc((128 - number) x yZoom / 128), and the height is trunc(yZoom /
        // 128) but at least 1. At 40 a row is 0.31 pixels high, so heights are raised to 1 and
        // note 127 lands at y 0. At 500 it is 3.9, cut to 3.
        double yZoom;
        int number;
        int y;
        int height;
    } cases[] = {
        {40, 127, 0, 1}, {40, 0, 40, 1}, {40, 64, 20, 1}, {256, 60, 136, 2}, {256, 127, 2, 2}, {500, 0, 500, 3},
    };
    ZuTimelineView ruler(nullptr, nullptr);
    for (const auto& c : cases) {
        // Set before the image is built, so this covers the first layout.
        // RebuildsOnScaleAndRecoloursInPlace covers a zoom change under an existing image.
        ruler.yZoomValue()->setValue(c.yZoom);
        ClipPtr clip = makeClip({{0x90, c.number, 100, 0.0}, {0x80, c.number, 0, 1.0}});
        ZuMidiImage image(clip.get(), &ruler, nullptr);
        std::vector<Note> notes = notesOf(image);
        ASSERT_EQ(notes.size(), 1u) << c.yZoom;
        EXPECT_EQ(notes[0].rect.y(), c.y) << c.yZoom << " note " << c.number;
        EXPECT_EQ(notes[0].rect.height(), c.height) << c.yZoom << " note " << c.number;
    }
}

// The image paints each note's rectangle in the clip's colour, where a
// widget per note used to stand, at every zoom; around it the image is
// left as it was.
TEST(MidiImage, NotesArePaintedWhereTheyStand)
{
    const struct
    {
        double xZoom;
        double yZoom;
        // At xZoom 100 and yZoom 500 the note starts at 0.5 x 100 = 50 and is 100 wide; its top is
        // trunc(68 x 500 / 128) = 265.
        QRect rect; // note 60 from 0.5 s to 1.5 s
    } cases[] = {
        {2, 40, QRect(1, 21, 2, 1)},      {12, 40, QRect(6, 21, 12, 1)},   {12, 256, QRect(6, 136, 12, 2)},
        {40, 128, QRect(20, 68, 40, 1)},   {100, 500, QRect(50, 265, 100, 3)},
    };
    ZuTimelineView ruler(nullptr, nullptr);
    const QColor colour(20, 200, 120);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xZoom);
        SCOPED_TRACE(c.yZoom);
        ruler.xZoomValue()->setValue(c.xZoom);
        ruler.yZoomValue()->setValue(c.yZoom);
        ClipPtr clip = makeClip({{0x90, 60, 100, 0.5}, {0x80, 60, 0, 1.5}});
        ZuMidiImage image(clip.get(), &ruler, nullptr);
        // The margins keep the note clear of the right and bottom border, so the two can be
        // checked apart.
        image.setFixedSize(c.rect.right() + 8, int(c.yZoom) + 4);
        ASSERT_EQ(image.notes().size(), 1);
        EXPECT_EQ(image.notes().first().rect, c.rect);
        QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
        const QColor ground(1, 2, 3);
        out.fill(ground);
        // Empty render flags leave out the window background and any child widgets. What appears
        // on the ground colour was therefore painted by the image itself.
        image.render(&out, QPoint(), QRegion(), QWidget::RenderFlags());
        // The outermost ring of pixels is skipped because the image draws its border there, in the
        // same colour as the notes.
        for (int y = 1; y < out.height() - 1; ++y) {
            for (int x = 1; x < out.width() - 1; ++x) {
                const QColor expected = c.rect.contains(x, y) ? colour : ground;
                ASSERT_EQ(out.pixelColor(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(MidiImage, RebuildsOnScaleAndRecoloursInPlace)
{
    ZuTimelineView ruler(nullptr, nullptr);
    ClipPtr clip = makeClip({{0x90, 60, 100, 1.0}, {0x80, 60, 0, 2.0}, {0x90, 62, 100, 2.0}, {0x80, 62, 0, 3.0}});
    ZuMidiImage image(clip.get(), &ruler, nullptr);
    image.setFixedSize(60, 40);
    // Renders anew on each call, so it shows the state at that moment. The start is transparent,
    // and a pixel the image leaves alone cannot pass for the clip's colour.
    const auto drawnAt = [&image](const QPoint& at) {
        QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        image.render(&out, QPoint(), QRegion(), QWidget::RenderFlags());
        return out.pixelColor(at);
    };
    // The border's corner, away from every note.
    const QPoint border(image.width() - 1, image.height() - 1);
    EXPECT_EQ(drawnAt(border), QColor(20, 200, 120));
    // At the starting zoom the notes begin at x 12 and 24, well away from the corner at (59, 39)
    // that is used to read the border.
    const std::vector<Note> before = notesOf(image);
    ASSERT_EQ(before.size(), 2u);
    const auto noteColour = [&drawnAt](const Note& note) { return drawnAt(note.rect.center()); };
    EXPECT_EQ(noteColour(before[0]), QColor(20, 200, 120));

    // Nothing is called on the image after this: the new colour has to reach it from the clip, for
    // the notes and the border alike.
    clip->setColor(QColor(255, 0, 255));
    const std::vector<Note> recoloured = notesOf(image);
    ASSERT_EQ(recoloured.size(), 2u) << "recolouring keeps the notes";
    for (const Note& note : recoloured)
        EXPECT_EQ(noteColour(note), QColor(255, 0, 255));
    EXPECT_EQ(drawnAt(border), QColor(255, 0, 255));

    // Twice the starting zoom of 12. The note from 1.0 s moves from x 12 to 24 and doubles its
    // width to 24; the one from 2.0 s moves to 48.
    ruler.xZoomValue()->setValue(24.0);
    const std::vector<Note> notes = notesOf(image);
    ASSERT_EQ(notes.size(), 2u);
    // yZoom 19: note 60 at trunc(68 x 19 / 128) = 10.
    EXPECT_EQ(notes[0].rect, QRect(24, 10, 24, 1));
    EXPECT_EQ(notes[1].rect.x(), 48);
}

// The image draws its border itself; it must be the frame a style sheet of
// one solid pixel in the clip's colour gives a plain widget of its size,
// also after a recolour.
TEST(MidiImage, FrameIsTheStyleSheetBorder)
{
    const struct
    {
        QSize size;
        QColor color;
        QColor recolour;
    } cases[] = {
        {QSize(40, 20), QColor(20, 200, 120), QColor(255, 0, 255)},
        {QSize(3, 19), QColor(0, 0, 0), QColor(255, 255, 255)},
        {QSize(180, 64), QColor(250, 128, 10), QColor(1, 2, 3)},
    };
    ZuTimelineView ruler(nullptr, nullptr);
    const auto drawn = [](ZuMidiImage& image) {
        QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        image.render(&out, QPoint(), QRegion(), QWidget::RenderFlags());
        return out;
    };
    // Draws the reference frame through Qt's style sheet engine. The widget is never shown, so
    // ensurePolished is needed to have the sheet applied before the style is asked to paint.
    const auto styled = [](const QSize& size, const QColor& color) {
        QWidget plain;
        plain.setFixedSize(size);
        plain.setStyleSheet(QStringLiteral("border: 1px solid %1;").arg(color.name()));
        plain.ensurePolished();
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        QStyleOption option;
        option.initFrom(&plain);
        plain.style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, &plain);
        return out;
    };
    for (const auto& c : cases) {
        // A clip without events gives an image with nothing but its frame, so the whole picture
        // can be compared, with its transparent inside.
        ClipPtr clip = makeClip({});
        clip->setColor(c.color);
        ZuMidiImage image(clip.get(), &ruler, nullptr);
        image.setFixedSize(c.size);
        EXPECT_EQ(drawn(image), styled(c.size, c.color)) << c.size.width();
        // Two blank pictures would also be equal, so one corner is checked for the clip's colour
        // as well.
        EXPECT_EQ(drawn(image).pixelColor(0, c.size.height() - 1), c.color) << c.size.width();
        clip->setColor(c.recolour);
        EXPECT_EQ(drawn(image), styled(c.size, c.recolour)) << c.size.width() << " recoloured";
        EXPECT_EQ(drawn(image).pixelColor(c.size.width() - 1, 0), c.recolour) << c.size.width();
    }
}

TEST(MidiImage, FarTimesMakeNoNoteBeyondTheGeometry)
{
    ZuTimelineView ruler(nullptr, nullptr);
    ruler.xZoomValue()->setValue(185.0);
    // At 185 pixels a second, 1e9 s lies at 1.85e11, far past the range of int. Note 60 starts
    // there and is dropped. Note 61 starts at 185 and only its end is out of reach, so it is kept
    // and cut short. Note 62 would start at -925 and is dropped.
    ClipPtr clip = makeClip({{0x90, 60, 100, 1.0e9}, {0x80, 60, 0, 2.0e9},
                             {0x90, 61, 100, 1.0}, {0x80, 61, 0, 1.0e9},
                             {0x90, 62, 100, -5.0}, {0x80, 62, 0, 1.0}});
    ZuMidiImage image(clip.get(), &ruler, nullptr);
    const std::vector<Note> notes = notesOf(image);
    ASSERT_EQ(notes.size(), 1u) << "the note starting at 1e9 s and the one before 0 are not made";
    EXPECT_EQ(notes[0].rect.x(), 185);
    // Both sides are widened so that the comparison is made in 64 bits whatever type the limit
    // has.
    EXPECT_LE(qint64(notes[0].rect.right()), qint64(kHeldPixelLimit));
}

TEST(MidiImage, ClipGoneLeavesAnEmptyImage)
{
    ZuTimelineView ruler(nullptr, nullptr);
    ClipPtr clip = makeClip({{0x90, 60, 100, 0.0}, {0x80, 60, 0, 1.0}});
    ZuMidiImage image(clip.get(), &ruler, nullptr);
    // The clip goes while the image and the ruler live on. The zoom change below then reaches an
    // image without a clip, which must neither touch the old one nor bring notes back.
    clip.reset();
    EXPECT_EQ(image.clip(), nullptr);
    ruler.xZoomValue()->setValue(30.0);
    EXPECT_TRUE(image.notes().isEmpty());
}
