// Named values: change signals, menu texts, flags, following values, slot drags.
#include "framework/ivaluetextprovider.h"
#include "framework/qguivalue.h"

#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Records every signal of the values it watches, in order, as "name:signal".
class SignalLog
{
public:
    // The connections have no receiver object that would end them, and the lambdas hold a pointer
    // to this log. It must therefore exist for as long as a watched value can signal.
    void watch(QGuiValue* value, const QString& name)
    {
        QObject::connect(value, &QGuiValue::valueChangedSignal, [this, name] { m_entries << name + ":value"; });
        QObject::connect(value, &QGuiValue::textChangedSignal, [this, name] { m_entries << name + ":text"; });
        QObject::connect(value, &QGuiValue::valueChangedEnabled, [this, name] { m_entries << name + ":enabled"; });
        QObject::connect(value, &QGuiValue::startEditSignal, [this, name] { m_entries << name + ":start"; });
        QObject::connect(value, &QGuiValue::endEditSignal, [this, name] { m_entries << name + ":end"; });
    }
    // Empties the log as it returns it, so each check sees only the signals since the one before.
    QStringList take()
    {
        QStringList entries = m_entries;
        m_entries.clear();
        return entries;
    }

private:
    QStringList m_entries;
};

// Writes each call down as "id=text". One provider can serve several values, and the list then
// also shows in which order they reported.
class RecordingProvider : public IValueTextProvider
{
public:
    void valueTextChanged(QGuiValue* value, const QString& text) override
    {
        // The id goes in first and the text last, so a percent sign in the text is not taken for a
        // placeholder.
        told << QStringLiteral("%1=%2").arg(value->id()).arg(text);
    }
    QString editedText(QGuiValue*, const QString& text) override { return text; }
    QStringList told;
};

} // namespace

// Receiver with the slot that connectListener connects to.
class ValueReceiver : public QObject
{
    Q_OBJECT
public:
    QList<QGuiValue*> changes;
public slots:
    // Keeps the sender's pointer, so a test can check which value the signal named as well as how
    // often it came.
    void valueChanged(QGuiValue* value) { changes << value; }
};

// The other tests rest on these defaults: starting at 0.0 makes a first setValue(0.0) no change,
// and being enabled and unlocked lets the first real change through.
TEST(QGuiValue, StartsEmpty)
{
    QGuiValue value(7);
    EXPECT_EQ(value.id(), 7);
    EXPECT_EQ(value.value(), 0.0);
    EXPECT_EQ(value.defaultValue(), 0.0);
    EXPECT_TRUE(value.isEnabled());
    EXPECT_TRUE(value.isPersistent());
    EXPECT_FALSE(value.isLocked());
    EXPECT_FALSE(value.userFlag());
    EXPECT_TRUE(value.text().isEmpty());
    EXPECT_TRUE(value.outgoingDocument().isNull());
    EXPECT_TRUE(value.incomingDocument().isNull());
    EXPECT_EQ(static_cast<ZuObject&>(value).name(), QStringLiteral("QGuiValue"));
    EXPECT_EQ(value.ownerObject(), nullptr);
}

TEST(QGuiValue, SetValueSignalsOnlyRealChanges)
{
    QGuiValue value(1);
    QSignalSpy spy(&value, &QGuiValue::valueChangedSignal);
    value.setValue(0.0);
    EXPECT_EQ(spy.count(), 0);
    value.setValue(0.25);
    EXPECT_EQ(spy.count(), 1);
    // The signal carries the value itself, so one slot can serve many values.
    EXPECT_EQ(spy.at(0).at(0).value<QGuiValue*>(), &value);
    value.setValue(0.25);
    EXPECT_EQ(spy.count(), 1);
    value.applyValue(0.25); // unconditional
    EXPECT_EQ(spy.count(), 2);

    // A NaN never equals the current value, so it is applied every time.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    value.setValue(nan);
    value.setValue(nan);
    // Two signals from before and one for each of the two NaN requests: 2 + 2 = 4.
    EXPECT_EQ(spy.count(), 4);
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(value.value()));
}

TEST(QGuiValue, LockedValueIgnoresSetValueButNotApply)
{
    QGuiValue value(1);
    QSignalSpy locks(&value, &QGuiValue::lockedStateChanged);
    value.setLocked(true);
    // Locking twice is one change of state and gives one signal.
    value.setLocked(true);
    EXPECT_EQ(locks.count(), 1);
    value.setValue(0.5);
    EXPECT_EQ(value.value(), 0.0);
    // The lock is tested in setValue alone. applyValue goes past it, so code that must respect the
    // lock has to use setValue.
    value.applyValue(0.5);
    EXPECT_EQ(value.value(), 0.5);
    value.setLocked(false);
    EXPECT_EQ(locks.count(), 2);
    value.setValue(0.7);
    EXPECT_EQ(value.value(), 0.7);
}

TEST(QGuiValue, ChainEmitsOncePerValueValueBeforeText)
{
    QGuiValue source(1), middle(2), last(3);
    const QStringList items{QStringLiteral("Off"), QStringLiteral("On")};
    // Only the first two values get a menu. The last one has none, so the text it shows at the end
    // can only have come down the chain.
    source.setMenuItems(items);
    middle.setMenuItems(items);
    ASSERT_TRUE(middle.addLinkedValue(&source));
    ASSERT_TRUE(last.addLinkedValue(&middle));

    // Watching starts after the links are made, so signals from setting them up are not in the
    // log.
    SignalLog log;
    log.watch(&source, QStringLiteral("source"));
    log.watch(&middle, QStringLiteral("middle"));
    log.watch(&last, QStringLiteral("last"));

    // Item 1 of the menu is "On". The source passes this text down before its value, so when the
    // middle value reaches 1.0 and looks up its own menu, it already has "On" and signals no
    // second text change.
    source.setValue(1.0);
    // Each value signals its change, then takes its menu text; the text also
    // travels down the chain, so last hears it (once) before its own value.
    EXPECT_EQ(log.take(), (QStringList{"source:value", "source:text", "middle:text", "last:text",
                                       "middle:value", "last:value"}));
    EXPECT_EQ(last.value(), 1.0);
    EXPECT_EQ(last.text(), QStringLiteral("On"));

    // An unchanged value stops at the source, so nothing travels down the chain.
    source.setValue(1.0);
    EXPECT_TRUE(log.take().isEmpty());
}

TEST(QGuiValue, MenuItemsSetTheText)
{
    struct Case {
        const char* label;
        double value;
        QStringList items;
        QString expected; // text after setMenuItems
    };
    // With three items the valid indexes are 0 to 2: 1.7 is cut to 1 and gives "b", while -1.5 and
    // 3.0 fall outside. Infinity must be caught before the conversion, since turning it into an
    // integer is undefined in C++.
    const Case cases[] = {
        {"indexes the second item", 1.0, {"Off", "On"}, "On"},
        {"truncates toward zero", 1.7, {"a", "b", "c"}, "b"},
        {"negative leaves the text", -0.5 - 1.0, {"a", "b", "c"}, "old"},
        {"past the end leaves the text", 3.0, {"a", "b", "c"}, "old"},
        {"empty item leaves the text", 0.0, {"", "b"}, "old"},
        {"infinite leaves the text", std::numeric_limits<double>::infinity(), {"a"}, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QGuiValue value(1);
        value.applyValue(c.value);
        // Marks the text, so that a row in which the menu must not touch it can be told from one
        // in which it was set.
        value.setText(QStringLiteral("old"));
        QSignalSpy menus(&value, &QGuiValue::menuItemsChanged);
        value.setMenuItems(c.items);
        EXPECT_EQ(value.text(), c.expected);
        // The menu itself has changed, so this signal comes even when no item fits the value.
        EXPECT_EQ(menus.count(), 1);
        EXPECT_EQ(value.menuItems(), c.items);
    }
}

TEST(QGuiValue, MenuTextFollowsValueAfterValueSignal)
{
    QGuiValue value(1);
    value.applyValue(1.0);
    value.setMenuItems({QStringLiteral("Off"), QStringLiteral("On")});
    ASSERT_EQ(value.text(), QStringLiteral("On"));
    SignalLog log;
    log.watch(&value, QStringLiteral("v"));
    value.setValue(0.0);
    // A slot on the value signal runs before the menu text is set, so text() read there is still
    // the old one, "On" in this case.
    EXPECT_EQ(log.take(), (QStringList{"v:value", "v:text"}));
    EXPECT_EQ(value.text(), QStringLiteral("Off"));
}

TEST(QGuiValue, EmptyTextIsTakenFromMenuWithoutSignal)
{
    QGuiValue value(1);
    value.setMenuItems({QStringLiteral("a"), QStringLiteral("b")}); // value 0 sets "a"
    value.setText(QString());
    // The lock does not hold back applyValue, so the value becomes 1.0 all the same and its item
    // is "b".
    value.setLocked(true);
    value.applyValue(1.0); // sets "b" through setText
    value.setText(QString());
    // Created after the text was emptied, so it counts only what the read and the setText below
    // might send.
    QSignalSpy texts(&value, &QGuiValue::textChangedSignal);
    // The stored text is empty, so text() looks up item 1. The read fills the text without a
    // signal, so merely asking for it does not set off listeners.
    EXPECT_EQ(value.text(), QStringLiteral("b"));
    EXPECT_EQ(texts.count(), 0);
    // Stored: the same text again is no change.
    value.setText(QStringLiteral("b"));
    EXPECT_EQ(texts.count(), 0);
}

TEST(QGuiValue, TextReachesListenersThenProvider)
{
    QGuiValue source(1), follower(2);
    RecordingProvider provider;
    source.setTextProvider(&provider);
    follower.setTextProvider(&provider);
    ASSERT_TRUE(source.addListener(&follower));
    source.setText(QStringLiteral("-6 dB"));
    EXPECT_EQ(follower.text(), QStringLiteral("-6 dB"));
    // The source hands the text to its followers before it tells its own provider, so the
    // follower's report with id 2 comes first.
    EXPECT_EQ(provider.told, (QStringList{"2=-6 dB", "1=-6 dB"}));
    // The same text ends in the source before either the follower or a provider is reached.
    source.setText(QStringLiteral("-6 dB"));
    EXPECT_EQ(provider.told.size(), 2);
}

TEST(QGuiValue, ListenerTakesValueAtOnceAndFollows)
{
    QGuiValue source(1), follower(2);
    source.setValue(0.4);
    ASSERT_TRUE(source.addListener(&follower));
    // Adding the listener copies the current value straight away; the follower does not wait for
    // the next change.
    EXPECT_EQ(follower.value(), 0.4);
    EXPECT_FALSE(source.addListener(&follower)); // already there
    source.setValue(0.9);
    EXPECT_EQ(follower.value(), 0.9);
    // A locked follower still takes the source's value: no test on the way.
    follower.setLocked(true);
    source.setValue(0.1);
    EXPECT_EQ(follower.value(), 0.1);
    // The answer is the number of entries removed. It is 1, as the second addListener above was
    // refused and left no duplicate.
    EXPECT_EQ(source.removeListener(&follower), 1);
    source.setValue(0.2);
    // The follower keeps the last value it received and does not fall back to an earlier one.
    EXPECT_EQ(follower.value(), 0.1);
}

TEST(QGuiValue, LinkingAndUnlinking)
{
    QGuiValue source(1), follower(2);
    EXPECT_TRUE(follower.addLinkedValue(&source));
    EXPECT_FALSE(follower.addLinkedValue(&source));
    // A link is recorded on both sides: the source lists its follower and the follower lists its
    // source. Removing it has to clear both, as checked below.
    EXPECT_EQ(source.listeners(), QList<QGuiValue*>{&follower});
    EXPECT_EQ(follower.linkedValues(), QList<QGuiValue*>{&source});
    follower.removeLinkedValue(&source);
    EXPECT_TRUE(source.listeners().isEmpty());
    EXPECT_TRUE(follower.linkedValues().isEmpty());
    follower.removeLinkedValue(&source); // not linked: nothing
    follower.removeLinkedValue(nullptr);
    EXPECT_FALSE(follower.addLinkedValue(nullptr));
    EXPECT_FALSE(source.addListener(nullptr));
}

TEST(QGuiValue, CyclesAreRefused)
{
    // Two ways to build the same relation: addListener is called on the source, addLinkedValue on
    // the follower. Cycles have to be found across a mix of both.
    enum Kind { Listener, Link };
    struct Edge {
        int from; // the value that is followed
        int to;   // the follower
        Kind kind;
    };
    struct Case {
        const char* label;
        QList<Edge> edges; // made in order; the last one is the one tested
        bool accepted;
    };
    // In the circle of three, 0 leads to 1 and 1 to 2, so letting 0 follow 2 would close the ring.
    // In the diamond, 3 is reached from 0 by two paths, but no path leads back, so it is allowed.
    const Case cases[] = {
        {"self as listener", {{0, 0, Listener}}, false},
        {"self as link", {{0, 0, Link}}, false},
        {"two values both ways", {{0, 1, Listener}, {1, 0, Listener}}, false},
        {"link back over a listener", {{0, 1, Listener}, {1, 0, Link}}, false},
        {"three values in a circle", {{0, 1, Link}, {1, 2, Link}, {2, 0, Listener}}, false},
        {"four values in a circle", {{0, 1, Listener}, {1, 2, Listener}, {2, 3, Link}, {3, 0, Link}}, false},
        {"diamond is no cycle", {{0, 1, Listener}, {0, 2, Listener}, {1, 3, Listener}, {2, 3, Link}}, true},
        {"chain is no cycle", {{0, 1, Link}, {1, 2, Link}, {2, 3, Listener}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The edges name values by their index here, 0 to 3, which is also the id given to each
        // value.
        std::vector<std::unique_ptr<QGuiValue>> values;
        for (int i = 0; i < 4; ++i)
            values.push_back(std::make_unique<QGuiValue>(i));
        bool accepted = false;
        for (const Edge& edge : c.edges) {
            QGuiValue* from = values[edge.from].get();
            QGuiValue* to = values[edge.to].get();
            // Overwritten by each edge, so after the loop it holds the answer for the last one,
            // which is the edge under test.
            accepted = edge.kind == Listener ? from->addListener(to) : to->addLinkedValue(from);
        }
        EXPECT_EQ(accepted, c.accepted);
        // Whatever was refused, a change ends: every operation that walks the
        // listeners returns.
        for (auto& value : values) {
            // applyValue passes a change on without comparing, so if a cycle had been accepted,
            // this call would not come back.
            value->applyValue(value->value() + 1.0);
            value->setText(QStringLiteral("t%1").arg(value->id()));
            value->setEnabled(false);
            value->startEdit();
            value->endEdit();
        }
        // A refused edge must leave no trace on either side; half a link would still be followed
        // by one of the two values.
        if (!c.accepted) {
            const Edge& last = c.edges.last();
            EXPECT_FALSE(values[last.from]->listeners().contains(values[last.to].get()));
            EXPECT_FALSE(values[last.to]->linkedValues().contains(values[last.from].get()));
        }
    }
}

TEST(QGuiValue, ToggleAndBoundedValue)
{
    struct Case {
        double value;
        double toggled;
        double bounded;
    };
    // toggle gives 1.0 only from exactly 0.0 and otherwise 0.0, so 0.5 goes to 0.0. The bounded
    // value is cut to the range 0.0 to 1.0.
    const Case cases[] = {
        {0.0, 1.0, 0.0}, {0.5, 0.0, 0.5}, {1.0, 0.0, 1.0}, {-0.2, 0.0, 0.0}, {3.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        QGuiValue value(1);
        value.applyValue(c.value);
        // Bounding is only a view and does not store its result. With -0.2 it answers 0.0, yet
        // toggle still starts from -0.2 and gives 0.0; from a stored 0.0 it would give 1.0.
        EXPECT_EQ(value.boundedValue(), c.bounded);
        value.toggle();
        EXPECT_EQ(value.value(), c.toggled);
    }
}

TEST(QGuiValue, EnabledAndEditStatePassToListeners)
{
    QGuiValue source(1), follower(2);
    ASSERT_TRUE(follower.addLinkedValue(&source));
    SignalLog log;
    log.watch(&source, QStringLiteral("s"));
    log.watch(&follower, QStringLiteral("f"));

    source.setEnabled(false);
    source.setEnabled(false);
    // The second call changes nothing and sends nothing, unlike startEdit below, which has no such
    // test.
    EXPECT_EQ(log.take(), (QStringList{"s:enabled", "f:enabled"}));
    EXPECT_FALSE(follower.isEnabled());

    source.startEdit();
    EXPECT_TRUE(follower.isEditing());
    source.startEdit(); // runs again although already editing
    source.endEdit();
    // Three calls with two entries each. In every pair the source signals before its follower.
    EXPECT_EQ(log.take(), (QStringList{"s:start", "f:start", "s:start", "f:start", "s:end", "f:end"}));
    EXPECT_FALSE(follower.isEditing());
}

TEST(QGuiValue, PlainFlagsAndLabels)
{
    QGuiValue value(1);
    QSignalSpy names(&value, &QGuiValue::visualNameChangedSignal);
    value.setVisualName(QStringLiteral("Volume"));
    value.setVisualName(QStringLiteral("Volume")); // signals also when unchanged
    EXPECT_EQ(names.count(), 2);
    EXPECT_EQ(value.visualName(), QStringLiteral("Volume"));
    QSignalSpy anything(&value, &QGuiValue::valueChangedSignal);
    value.setExtraText(QStringLiteral("dB"));
    value.setDefaultValue(0.8);
    value.setId(9);
    value.setUserFlag(true);
    value.setOptionFlag(true);
    // None of the labels, flags, the id or the default counts as a change of the value, so widgets
    // that follow it are not updated for them.
    EXPECT_EQ(anything.count(), 0);
    EXPECT_EQ(value.extraText(), QStringLiteral("dB"));
    EXPECT_EQ(value.defaultValue(), 0.8);
    EXPECT_EQ(value.id(), 9);
    EXPECT_TRUE(value.userFlag());
    EXPECT_TRUE(value.optionFlag());
}

TEST(QGuiValue, DestroyedValuesLeaveNoPointers)
{
    // A destroyed source: its followers forget it.
    auto follower = std::make_unique<QGuiValue>(2);
    {
        // Lives in its own block, so it is destroyed while the follower still exists. The
        // follower's list would otherwise keep a pointer to a dead value.
        QGuiValue source(1);
        ASSERT_TRUE(follower->addLinkedValue(&source));
    }
    EXPECT_TRUE(follower->linkedValues().isEmpty());

    // A destroyed follower, linked or only added as listener: the source
    // forgets it and later changes do not reach freed memory.
    QGuiValue source(1);
    // Held by pointers so that they can be destroyed before the source, the reverse of the case
    // above.
    auto linked = std::make_unique<QGuiValue>(3);
    auto listening = std::make_unique<QGuiValue>(4);
    ASSERT_TRUE(linked->addLinkedValue(&source));
    ASSERT_TRUE(source.addListener(listening.get()));
    linked.reset();
    listening.reset();
    EXPECT_TRUE(source.listeners().isEmpty());
    // Value, text and enabled state are each passed on to the listeners, so all three would run
    // into a pointer left in the list.
    source.setValue(0.5);
    source.setText(QStringLiteral("x"));
    source.setEnabled(false);
}

TEST(QGuiValue, ConnectsReceiversBySlot)
{
    QGuiValue value(1);
    ValueReceiver first, second;
    // Connecting an owner also gives the value a new id, here 42 in place of 1; connectListener
    // takes no id.
    value.connectOwner(&first, 42);
    value.connectListener(&second);
    EXPECT_EQ(value.id(), 42);
    value.setValue(0.3);
    EXPECT_EQ(first.changes, QList<QGuiValue*>{&value});
    EXPECT_EQ(second.changes, QList<QGuiValue*>{&value});

    EXPECT_TRUE(value.disconnectListener(&first));
    // The answer tells whether a connection was cut, so a second try for the same receiver gives
    // false.
    EXPECT_FALSE(value.disconnectListener(&first));
    value.setValue(0.4);
    EXPECT_EQ(first.changes.size(), 1);
    // Cutting off the first receiver leaves the second connected, which has now heard 0.3 and 0.4.
    EXPECT_EQ(second.changes.size(), 2);

    // Null stands for any receiver, so this cuts the one still connected without naming it.
    EXPECT_TRUE(value.disconnectListener(nullptr));
    value.setValue(0.5);
    EXPECT_EQ(second.changes.size(), 2);
    value.connectListener(nullptr); // nothing to connect
}

TEST(QGuiValue, SlotDragCarriesTheOutgoingDocument)
{
    QGuiValue value(5000);
    value.outgoingDocument().setContent(QByteArrayLiteral("<slot><plugin name=\"Delay\"/></slot>"));
    // The caller owns the returned data and has to delete it, or hand it to something that will.
    std::unique_ptr<QMimeData> data(value.startSlotDrag());
    // The value itself reports the drag: it takes a special number, which listeners receive like
    // any other change.
    EXPECT_EQ(value.value(), QGuiValue::kSlotDragStarted);
    ASSERT_TRUE(data->hasFormat(QStringLiteral("x-slot")));
    // The document is written out anew from its parsed form, so the bytes carry line breaks and
    // one space of indent that the input did not have.
    EXPECT_EQ(data->data(QStringLiteral("x-slot")), QByteArray("<slot>\n <plugin name=\"Delay\"/>\n</slot>\n"));

    QGuiValue target(5001);
    ASSERT_TRUE(target.dropSlotData(data.get()));
    // 256 nested elements are still accepted; the next test shows that 257 are refused. Both ends
    // of the limit have to move together if it changes.
    QMimeData deepest;
    deepest.setData(QStringLiteral("x-slot"), QByteArray("<a>").repeated(256) + QByteArray("</a>").repeated(256));
    // Dropped on a value of its own, so that the target keeps the document and the value checked
    // below.
    EXPECT_TRUE(QGuiValue(5002).dropSlotData(&deepest));
    EXPECT_EQ(target.value(), QGuiValue::kSlotDropped);
    EXPECT_EQ(target.incomingDocument().documentElement().firstChildElement().attribute("name"),
              QStringLiteral("Delay"));
}

TEST(QGuiValue, BadSlotDropsChangeNothing)
{
    struct Case {
        const char* label;
        const char* format;
        QByteArray bytes;
    };
    // The binary row states its length, 4, because the data begins with a zero byte and would
    // otherwise end there as an empty array.
    const Case cases[] = {
        {"not xml", "x-slot", QByteArray("<slot><unclosed>")},
        {"empty", "x-slot", QByteArray()},
        {"binary", "x-slot", QByteArray("\x00\xff\xfe<", 4)},
        {"other format", "text/plain", QByteArray("<slot/>")},
        // 30,000 levels (210 KB) would overflow the stack of the DOM parser.
        {"nested 30,000 deep", "x-slot", QByteArray("<a>").repeated(30000) + QByteArray("</a>").repeated(30000)},
        {"nested 30,000 deep, unclosed", "x-slot", QByteArray("<a>").repeated(30000)},
        {"nested one level too deep", "x-slot", QByteArray("<a>").repeated(257) + QByteArray("</a>").repeated(257)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QGuiValue value(1);
        // Puts a known document in place first, so that a failed drop which cleared or half
        // replaced it would be seen.
        value.incomingDocument().setContent(QByteArrayLiteral("<kept/>"));
        QMimeData data;
        data.setData(QString::fromLatin1(c.format), c.bytes);
        EXPECT_FALSE(value.dropSlotData(&data));
        // Still the starting value and not kSlotDropped, so listeners are not told of a drop that
        // did not take place.
        EXPECT_EQ(value.value(), 0.0);
        EXPECT_EQ(value.incomingDocument().documentElement().tagName(), QStringLiteral("kept"));
    }
    QGuiValue value(1);
    // Null data is refused like bad data, so a caller need not test for it first.
    EXPECT_FALSE(value.dropSlotData(nullptr));
}

#include "qguivalue_test.moc"
