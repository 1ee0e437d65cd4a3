// Drops: local audio files from URL lists and regions from region lists.
#include "media/zumediadrag.h"

#include <gtest/gtest.h>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <functional>

namespace {

using Items = QList<ZuMediaDragItem>;

// Builds the item expected for a dropped file: the marker fills both the start and end positions,
// where a region item has numbers, as in {"/m/a.wav", 1000, 2000}.
ZuMediaDragItem whole(const QString& path)
{
    return {path, ZuMediaDragItem::kWholeFile, ZuMediaDragItem::kWholeFile};
}

QString regionList(const QString& regions, const QString& root = QStringLiteral("mox-xml"))
{
    // The two-argument arg() substitutes both values in one pass, so a percent sequence inside the
    // regions is not expanded again. The regions go in unescaped and must already be well-formed
    // XML.
    return QStringLiteral("<?xml version=\"1.0\"?><%1 version=\"1.0\">%2</%1>").arg(root, regions);
}

QList<QUrl> files(const QStringList& paths)
{
    QList<QUrl> urls;
    // Text containing "://" is parsed as a full address, and anything else becomes a file URL.
    // This lets one list mix local paths with remote addresses.
    for (const QString& path : paths)
        urls.append(path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    return urls;
}

// The event only points at the data and does not own it, so the caller must keep the data alive
// for as long as the event is used.
std::unique_ptr<QDropEvent> dropOf(const QMimeData* data)
{
    return std::make_unique<QDropEvent>(QPointF(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
}

TEST(MediaDragTest, DecodesEveryOfferedFormatInItsOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(QMimeData&)> fill;
        Items expected;
    };
    const Case cases[] = {
        {"audio among other files, any letter case",
         [](QMimeData& d) { d.setUrls(files({"/m/song.WAV", "/m/notes.txt", "/m/b.aif", "/m/c.Mp3", "/m/d.ogg"})); },
         {whole("/m/song.WAV"), whole("/m/b.aif"), whole("/m/c.Mp3"), whole("/m/d.ogg")}},
        {"unknown suffix", [](QMimeData& d) { d.setUrls(files({"/m/take.aiff", "/m/noext", "/m.d/wav"})); }, {}},
        {"non-local address", [](QMimeData& d) { d.setUrls(files({"https://example.org/a.wav"})); }, {}},
        {"regions with and without file name",
         [](QMimeData& d) {
             // The fraction is cut off, so 1000.9 gives 1000. The second region has no file name
             // and yields no item.
             d.setText(regionList("<region id=\"3\"><filename>/m/a.wav</filename><start>1000.9</start>"
                                  "<end>2000</end></region><region><start>1</start><end>2</end></region>"));
         },
         {{"/m/a.wav", 1000, 2000}}},
        {"missing and non-numeric positions read 0",
         [](QMimeData& d) {
             // The first region has start "x" and no end, giving 0 and 0. The second has no start,
             // giving 0 and 12.
             d.setText(regionList("<region><filename>/m/a.wav</filename><start>x</start></region>"
                                  "<region><filename>/m/b.wav</filename><end>12</end></region>"));
         },
         {{"/m/a.wav", 0, 0}, {"/m/b.wav", 0, 12}}},
        {"regions anywhere below the root, in document order",
         [](QMimeData& d) {
             // Truncation goes toward zero, so -3.7 becomes -3, not -4. Exponents are read too:
             // 1e3 is 1000.
             d.setText(regionList("<group><region><filename>/m/a.wav</filename><start>5</start><end>9</end>"
                                  "</region></group><region><filename>/m/b.wav</filename><start>-3.7</start>"
                                  "<end>1e3</end></region>"));
         },
         {{"/m/a.wav", 5, 9}, {"/m/b.wav", -3, 1000}}},
        {"positions out of range are held, not overflowed",
         [](QMimeData& d) {
             // 1e300 is held at 9.0e18, just under the qint64 maximum of about 9.22e18, while
             // "inf" counts as no number and reads 0.
             d.setText(regionList("<region><filename>/m/a.wav</filename><start>1e300</start><end>inf</end>"
                                  "</region>"));
         },
         {{"/m/a.wav", qint64(9.0e18), 0}}},
        {"wrong root", [](QMimeData& d) { d.setText(regionList("<region><filename>/m/a.wav</filename></region>", "xml")); }, {}},
        {"root name is exact", [](QMimeData& d) { d.setText(regionList("<region><filename>/a</filename></region>", "Mox-xml")); }, {}},
        {"plain text that is no XML", [](QMimeData& d) { d.setText("just words <region>"); }, {}},
        {"regions first, then files, as the workspace drags",
         [](QMimeData& d) {
             // QMimeData lists its formats in the order they were set, so swapping these two calls
             // would swap the expected items. The same path arriving through both formats stays as
             // two items.
             d.setText(regionList("<region><filename>/m/a.wav</filename><start>0</start><end>10</end></region>"));
             d.setUrls(files({"/m/a.wav"}));
         },
         {{"/m/a.wav", 0, 10}, whole("/m/a.wav")}},
        {"files first when listed first",
         [](QMimeData& d) {
             d.setUrls(files({"/m/a.wav"}));
             d.setText(regionList("<region><filename>/m/a.wav</filename><start>0</start><end>10</end></region>"));
         },
         {whole("/m/a.wav"), {"/m/a.wav", 0, 10}}},
        {"other formats ignored", [](QMimeData& d) { d.setData("x-slot", "<mox-xml/>"); }, {}},
    };
    // One decoder serves all cases, so items left over from an earlier drop would show up as a
    // mismatch in a later one.
    ZuMediaDrag drag;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the event so that it is destroyed after it.
        QMimeData data;
        c.fill(data);
        auto event = dropOf(&data);
        EXPECT_EQ(drag.decode(event.get()), c.expected);
    }
    EXPECT_TRUE(drag.decode(nullptr).isEmpty());
}

// Acceptance depends on the offered format alone, not on its content: a list holding only
// notes.txt is accepted here, although decoding skips such a file.
TEST(MediaDragTest, AcceptsAnyPlainTextOrUrlList)
{
    struct Case
    {
        const char* name;
        std::function<void(QMimeData&)> fill;
        bool accepted;
    };
    const Case cases[] = {
        {"plain text without regions", [](QMimeData& d) { d.setText("hello"); }, true},
        {"url list", [](QMimeData& d) { d.setUrls(files({"/m/notes.txt"})); }, true},
        {"other format", [](QMimeData& d) { d.setData("x-slot", "1"); }, false},
        {"nothing", [](QMimeData&) {}, false},
    };
    ZuMediaDrag drag;
    EXPECT_FALSE(drag.canDecode(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.fill(data);
        // The temporary event lives until the end of the full expression, so the raw pointer stays
        // valid throughout the call.
        EXPECT_EQ(drag.canDecode(dropOf(&data).get()), c.accepted);
    }
}

} // namespace
