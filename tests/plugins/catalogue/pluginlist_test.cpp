// The catalogue document: descriptions written and read back, compared as
// parsed XML; texts XML cannot carry read back exactly; the questions it
// answers about a module path; a file that is no catalogue kept aside, and
// one that does not read whole kept aside with its readable entries kept; a
// save the disk refuses keeps the old catalogue.
#include "framework/zuutilities.h"
#include "plugins/zumox3plugindescription.h"
#include "plugins/zumox3pluginlist.h"
#include "support/testfilesizelimit.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <ctime>
#include <memory>
#include <vector>

namespace {

// Qt's write buffer: a file that fits it met a full disk only at the flush.
constexpr qint64 kWriteBufferBytes = 16 * 1024;

// unique_ptr calls its deleter only for a pointer that is not null, so release() needs no check
// here. A failed ASSERT_ returns from the test body early, and the held objects are still
// released.
struct Releaser
{
    void operator()(ZuObject* object) const { object->release(); }
};
using DescriptionPtr = std::unique_ptr<ZuMox3PluginDescription, Releaser>;
using ListPtr = std::unique_ptr<ZuMox3PluginList, Releaser>;

// An element as text with its attributes sorted and its children in order,
// so documents compare whatever order the writer chose for attributes.
QString canonical(const QDomElement& element)
{
    // QMap iterates in key order, and that is what sorts the attributes: b="2" a="1" comes out as
    // a="1" b="2".
    QMap<QString, QString> attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes.insert(map.item(i).nodeName(), map.item(i).nodeValue());
    QString text = QLatin1Char('<') + element.tagName();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        text += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value());
    text += QLatin1Char('>');
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        text += canonical(child);
    return text + QStringLiteral("</") + element.tagName() + QLatin1Char('>');
}

QString canonicalText(const QByteArray& xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return QStringLiteral("(not XML)");
    // The DOCTYPE lies outside the document element and so is not part of the comparison. The
    // writing test checks it on the raw bytes instead.
    return canonical(document.documentElement());
}

// The tests share one catalogue path, which a ZuMox3PluginList reads when it is made. A test must
// therefore have the file in the state it wants before it makes a list. The module folder m_dir is
// new for each test.
class PluginListTest : public ::testing::Test
{
protected:
    // A catalogue or a .bad file left by the test before would be taken for this test's own. The
    // results of the removals are ignored, since a missing file is the normal case.
    void SetUp() override
    {
        QFile::remove(catalogueFile());
        QFile::remove(catalogueFile() + QStringLiteral(".bad"));
    }

    static QString catalogueFile() { return appDataPath64() + QStringLiteral("/Mox3Plugins.xml"); }

    // A module file of that name (and size) in the temporary folder.
    QString module(const QString& name, const QByteArray& bytes = QByteArrayLiteral("module"))
    {
        const QString path = m_dir.filePath(name);
        // Opening with WriteOnly empties an existing file, so a second call with the same name
        // replaces the content and renews the modification time. The bytes are on disk once the
        // QFile goes out of scope.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Makes a record only; no list knows it until addDescription(). Until something is set or read
    // it is not valid, damaged and enabled, and its name comes from the file name.
    DescriptionPtr description(const QString& path)
    {
        return DescriptionPtr(new ZuMox3PluginDescription(nullptr, m_dir.path(), path));
    }

    // A catalogue read from the text.
    ListPtr listFrom(const QByteArray& text)
    {
        QFile file(catalogueFile());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // The close flushes the text to disk before the list made on the next line reads the file.
        file.close();
        return ListPtr(new ZuMox3PluginList(nullptr));
    }

    QTemporaryDir m_dir;
};

TEST(PluginDescriptionTest, DisplayName)
{
    // Each row gives the two names and the one shown. "Gain Deluxe" contains "Gain", so the
    // vendor's name wins, while "Gain" does not contain "gain" and stays. By that same rule
    // "Kontakt 5" would turn into "Kontakt", and "SHELL" into "reaktor x" by the shell rule; the
    // last three rows pin the exceptions.
    const struct
    {
        const char* name;
        const char* vendorName;
        const char* shown;
    } cases[] = {
        {"Shell Host", "Vendor Synth", "Vendor Synth"}, // "shell": the vendor's name
        {"MyShell", "", "MyShell"},                     // ... unless that is empty
        {"Gain Deluxe", "Gain", "Gain"},                // the name holds the vendor's
        {"Gain", "gain", "Gain"},                       // letter case counts there
        {"Gain", "", "Gain"},                           // empty vendor name: the name
        {"Gain", "Other", "Gain"},
        {"Kontakt 5", "Kontakt", "Kontakt 5"},          // these three keep the name
        {"SHELL", "reaktor x", "SHELL"},
        {"Shell", "My ABSYNTH", "Shell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The module need not exist: the displayed name is worked out from the two names set
        // below, without the file.
        ZuMox3PluginDescription description(nullptr, QString(), QStringLiteral("/none/x.mox3"));
        description.setPluginName(QString::fromUtf8(c.name));
        description.setVendorPluginName(QString::fromUtf8(c.vendorName));
        EXPECT_EQ(description.displayName(), QString::fromUtf8(c.shown));
    }
}

TEST_F(PluginListTest, WritesADescriptionAsItsElement)
{
    // The 1234 bytes come back as size="1234" in the expected element. The two dots in the file
    // name show that the first name ends at the first of them: "Echo", not "Echo.v2".
    const QString path = module(QStringLiteral("Echo.v2.mox3"), QByteArray(1234, 'x'));
    ListPtr list(new ZuMox3PluginList(nullptr));
    DescriptionPtr echo = description(path);
    EXPECT_EQ(echo->pluginName(), QStringLiteral("Echo"));
    echo->setPluginName(QStringLiteral("Echo Delay"));
    echo->setVendorPluginName(QStringLiteral("Echo Pro"));
    echo->setVersion({2, 5, 1});
    // 7 is a category without a text of its own. It is written as "unkown" and read back as 0, so
    // the number does not survive the round trip.
    echo->setCategory(7);
    echo->setInstrument(true);
    echo->setValid(true);
    echo->setDamaged(false);
    echo->setEnabled(false);
    echo->setUniqueId(42);
    echo->setInputCount(2);
    echo->setOutputCount(6);
    echo->setArchitectureType(3);
    // The entry takes the record's values as they are at this call, so the setters have to come
    // first.
    list->addDescription(echo.get());
    ASSERT_TRUE(list->save());

    QFile file(catalogueFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.startsWith("<!DOCTYPE Mox3Plugins>")) << written.constData();
    const QDateTime modified = QFileInfo(path).lastModified();
    // The modification time as local text and as seconds since 1970 UTC.
    const QString expected = QStringLiteral(
        "<Mox3Plugins><Plugin path=\"%1\" groupDir=\"%2\">"
        "<Info valid=\"1\" damaged=\"0\" versionnumber=\"2.5.1\"/>"
        "<Architecture type=\"3\"/>"
        "<Values name=\"Echo Delay\" vendorpluginname=\"Echo Pro\" size=\"1234\" created=\"%3\" createdUtc=\"%4\"/>"
        "<Properties uniqueID=\"42\" numInputs=\"2\" numOutputs=\"6\" isInstrument=\"1\" receivesEvents=\"0\""
        " transmitsEvents=\"0\" receiveMoxMidiEvent=\"0\" category=\"unkown\"/>"
        "<Enabled state=\"0\"/></Plugin></Mox3Plugins>")
                                 .arg(path, m_dir.path(), modified.toString(Qt::TextDate))
                                 .arg(modified.toSecsSinceEpoch());
    EXPECT_EQ(canonicalText(written), canonicalText(expected.toUtf8()));

    // Read back into a fresh record: everything but the size.
    ListPtr reread(listFrom(written));
    // The fresh record shares only its path with the first one, and by that path the entry is
    // found. The values checked below can therefore only come from the catalogue, not from what
    // was set on echo.
    DescriptionPtr copy = description(path);
    ASSERT_TRUE(reread->readDescription(copy.get()));
    EXPECT_EQ(copy->pluginName(), QStringLiteral("Echo Delay"));
    EXPECT_EQ(copy->vendorPluginName(), QStringLiteral("Echo Pro"));
    // The outer parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ(copy->version(), (ZuPluginVersion{2, 5, 1}));
    EXPECT_EQ(copy->category(), 0);
    EXPECT_TRUE(copy->isInstrument());
    EXPECT_TRUE(copy->isValid());
    EXPECT_FALSE(copy->isDamaged());
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_EQ(copy->uniqueId(), 42);
    EXPECT_EQ(copy->outputCount(), 6);
    EXPECT_EQ(copy->architectureType(), 3);
}

TEST_F(PluginListTest, ReadsEachChildAsItsTableSays)
{
    const QString path = module(QStringLiteral("a.mox3"));
    // A row states what the record holds after reading. A missing child leaves the start values:
    // not valid, damaged, enabled. A child that is there sets its values even where an attribute
    // is absent, so an Info with only versionnumber="3.4.5" turns damaged off. valid="2" counts as
    // valid, but state="2" does not count as enabled, and "beta" gives the default version.
    const struct
    {
        const char* children;
        int category;
        bool valid;
        bool damaged;
        bool enabled;
        ZuPluginVersion version;
    } cases[] = {
        {"<Properties category=\"effect\"/>", 1, false, true, true, {}},
        {"<Properties category=\"Effect\"/>", 0, false, true, true, {}},
        {"<Properties category=\"container\"/><Info valid=\"2\" damaged=\"0\"/>", 3, true, false, true, {}},
        {"<Properties/><Enabled state=\"2\"/>", 0, false, true, false, {}},
        {"<Properties/><Enabled state=\"1\"/>", 0, false, true, true, {}},
        {"<Properties/><Info versionnumber=\"3.4.5\"/>", 0, false, false, true, {3, 4, 5}},
        {"<Properties/><Info damaged=\"1\" versionnumber=\"beta\"/>", 0, false, true, true, {}},
        // Without "Properties" nothing at all is read.
        {"<Info valid=\"1\" damaged=\"0\" versionnumber=\"9.9.9\"/><Enabled state=\"0\"/><Values name=\"n\"/>",
         0, false, true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children);
        ListPtr list = listFrom(QStringLiteral("<Mox3Plugins><Plugin path=\"%1\">%2</Plugin></Mox3Plugins>")
                                    .arg(path, QString::fromUtf8(c.children))
                                    .toUtf8());
        DescriptionPtr read = description(path);
        // True means that an entry for the path was found, not that values were taken from it. The
        // last row returns true as well, although nothing of its children is read.
        ASSERT_TRUE(list->readDescription(read.get()));
        EXPECT_EQ(read->category(), c.category);
        EXPECT_EQ(read->isValid(), c.valid);
        EXPECT_EQ(read->isDamaged(), c.damaged);
        EXPECT_EQ(read->isEnabled(), c.enabled);
        EXPECT_EQ(read->version(), c.version);
        // The name from the file stays in each row: the first ones have no Values element, and the
        // last one's name="n" is not read.
        EXPECT_EQ(read->pluginName(), QStringLiteral("a"));
    }
}

TEST_F(PluginListTest, AnswersForAPathWithoutEntry)
{
    ListPtr list(new ZuMox3PluginList(nullptr));
    const QString path = module(QStringLiteral("new.mox3"));
    EXPECT_FALSE(list->contains(path));
    // Without an entry the path counts as valid and as damaged at once. These two answers do not
    // tell that the entry is missing; contains() does.
    EXPECT_TRUE(list->isValid(path));
    EXPECT_TRUE(list->isDamaged(path));
    EXPECT_EQ(list->versionOf(path), ZuPluginVersion());
    DescriptionPtr none = description(path);
    EXPECT_FALSE(list->readDescription(none.get()));
    EXPECT_FALSE(list->readDescription(nullptr));
}

TEST_F(PluginListTest, AddingTwiceKeepsBothAndRemoveTakesTheFirst)
{
    ListPtr list(new ZuMox3PluginList(nullptr));
    const QString path = module(QStringLiteral("twice.mox3"));
    DescriptionPtr entry = description(path);
    // Stores the start values, not valid and damaged. The setters that follow change the record
    // but not this stored entry, so the two entries differ and the checks can tell which one
    // answers.
    list->addDescription(entry.get());
    entry->setValid(true);
    entry->setDamaged(false);
    list->addDescription(entry.get());
    EXPECT_EQ(list->document()->elementsByTagName(QStringLiteral("Plugin")).count(), 2);
    // The second entry's mark is enough for this answer, though the first was stored as not valid.
    // The damaged mark on the next line behaves differently.
    EXPECT_TRUE(list->isValid(path));
    EXPECT_TRUE(list->isDamaged(path)); // the first entry's answer

    list->remove(path);
    EXPECT_EQ(list->document()->elementsByTagName(QStringLiteral("Plugin")).count(), 1);
    EXPECT_FALSE(list->isDamaged(path)); // the second is left
    list->remove(path);
    EXPECT_FALSE(list->contains(path));

    // A module file that is gone is not written.
    DescriptionPtr gone = description(m_dir.filePath(QStringLiteral("gone.mox3")));
    list->addDescription(gone.get());
    EXPECT_FALSE(list->contains(gone->path()));
}

TEST_F(PluginListTest, RemovesAGroupAndKeepsSubDescriptions)
{
    ListPtr list(new ZuMox3PluginList(nullptr));
    const QString a = module(QStringLiteral("a.mox3"));
    const QString b = module(QStringLiteral("b.mox3"));
    DescriptionPtr inGroup = description(a);
    // Module b lies in the same folder as a but is recorded under the group "/other". That it
    // outlasts removeGroup() shows that the recorded group decides, not the folder the file is in.
    DescriptionPtr elsewhere(new ZuMox3PluginDescription(nullptr, QStringLiteral("/other"), b));
    list->addDescription(inGroup.get());
    list->addDescription(elsewhere.get());
    // A second entry of the group, with the other group's entry between the two. Removing the
    // group has to take both and pass over the one in the middle.
    list->addDescription(inGroup.get());

    DescriptionPtr sub = description(b);
    sub->setUniqueId(7);
    sub->setCategory(ZuPluginDescription::kCategoryInstrument);
    // The sub-description is stored under elsewhere's entry and addressed by an index from 0:
    // after one call index 0 exists and 1 does not, and inGroup's entries have none.
    list->addSubDescription(elsewhere.get(), sub.get());
    EXPECT_TRUE(list->hasSubDescription(elsewhere.get(), 0));
    EXPECT_FALSE(list->hasSubDescription(elsewhere.get(), 1));
    EXPECT_FALSE(list->hasSubDescription(inGroup.get(), 0));
    // A fresh record, so the id 7 and the category below can only come from the stored
    // sub-description.
    DescriptionPtr target = description(b);
    list->readSubDescription(0, elsewhere.get(), target.get());
    EXPECT_EQ(target->uniqueId(), 7);
    EXPECT_EQ(target->category(), ZuPluginDescription::kCategoryInstrument);

    // The folder is given with a trailing "/." on purpose: it names the same folder as the stored
    // group and has to match it although the two strings differ.
    list->removeGroup(m_dir.path() + QStringLiteral("/."));
    EXPECT_FALSE(list->contains(a));
    EXPECT_TRUE(list->contains(b));
}

TEST_F(PluginListTest, VersionOfTheFileAgainstTheStoredVersion)
{
    const QString versioned = module(QStringLiteral("versioned.mox3"));
    // A module's version is taken from a text file beside it, named like the module with
    // ".version" added. The line end after 2.5.1 does not disturb the reading.
    QFile versionFile(versioned + QStringLiteral(".version"));
    ASSERT_TRUE(versionFile.open(QIODevice::WriteOnly));
    versionFile.write("2.5.1\n");
    versionFile.close();
    const QString plain = module(QStringLiteral("plain.mox3"));

    // A file without a version counts as 1.0.0. So the plain module matches a stored 1.0.0 but not
    // a stored 2.5.1.
    const struct
    {
        const char* name;
        QString path;
        ZuPluginVersion stored;
        bool matches;
    } cases[] = {
        {"2.5.1 against 2.5.1", versioned, {2, 5, 1}, true},
        {"2.5.1 against 2.5.0", versioned, {2, 5, 0}, false},
        {"none against 1.0.0", plain, {1, 0, 0}, true},
        {"none against 2.5.1", plain, {2, 5, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A list writes its entries to disk by the time it is released, even without a call of
        // save(). Without this removal the second row would find the first row's entry, 2.5.1,
        // ahead of its own 2.5.0.
        QFile::remove(catalogueFile());
        ListPtr list(new ZuMox3PluginList(nullptr));
        DescriptionPtr entry = description(c.path);
        entry->setVersion(c.stored);
        list->addDescription(entry.get());
        EXPECT_EQ(list->versionOf(c.path), c.stored);
        EXPECT_EQ(list->versionMatches(c.path), c.matches);
    }
}

TEST_F(PluginListTest, UpToDateWhileTimeAndSizeAreTheStoredOnes)
{
    // A time in the past cannot be mistaken for the one a fresh write gives the file, so a time
    // that was not set would show.
    const QDateTime written = QDateTime::currentDateTime().addDays(-3);
    // The version has no say in the result. In the first row the stored 2.1.0 differs from the
    // file's 1.0.0 and the entry is still up to date; in the rows with 1.0.0 the versions agree
    // and it is not.
    const struct
    {
        const char* name;
        ZuPluginVersion stored; // the file itself has no version: 1.0.0
        QDateTime modified;      // after the entry was written
        QByteArray content;
        bool upToDate;
    } cases[] = {
        {"unchanged", {2, 1, 0}, written, "module", true},
        {"one second later", {2, 1, 0}, written.addSecs(1), "module", false},
        {"a month later, same size", {2, 1, 0}, written.addMonths(1), "module", false},
        // A changed file is tested again though its version matches.
        {"a month later, though the version test matches", {1, 0, 0}, written.addMonths(1), "module", false},
        {"same time, other size, though the version test matches", {1, 0, 0}, written, "module!", false},
        {"same time, other size", {2, 1, 0}, written, "module!", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(catalogueFile());
        const QString path = module(QStringLiteral("timed.mox3"));
        QFile file(path);
        // setFileTime() needs an open file, and ReadWrite opens it without emptying it, so the
        // size stays.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        file.close();
        ListPtr list(new ZuMox3PluginList(nullptr));
        DescriptionPtr entry = description(path);
        entry->setVersion(c.stored);
        list->addDescription(entry.get());

        // Writing the content sets the modification time to now, even where the bytes are the
        // same. The time is therefore set again below for each row, the unchanged one included.
        module(QStringLiteral("timed.mox3"), c.content);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(c.modified, QFileDevice::FileModificationTime));
        file.close();
        EXPECT_EQ(list->isUpToDate(path), c.upToDate);
    }
}

// Sets TZ for as long as it lives.
class TimeZoneScope
{
public:
    // The old value is taken in the initialiser list, before the body changes it. qgetenv()
    // returns an empty array both for an unset and for an empty variable, hence the separate flag.
    explicit TimeZoneScope(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps the zone it has worked out; tzset() makes it read the changed
        // variable.
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would put the old zone back when it ends, while the first object still counts on the
    // new one.
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

TEST_F(PluginListTest, TimesInTheRepeatedHourCompareExactly)
{
    // Central European time, without the zone database: on 29 October 2023
    // the clocks went back from 03:00 to 02:00, so 02:30 came twice.
    const TimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // 00:30 UTC is 02:30 in summer time (UTC+2). An hour later it is 01:30 UTC, which is 02:30
    // again in winter time (UTC+1).
    const qint64 firstHalfPastTwo = QDateTime(QDate(2023, 10, 29), QTime(0, 30), Qt::UTC).toSecsSinceEpoch();
    const qint64 secondHalfPastTwo = firstHalfPastTwo + 3600;
    // Makes sure the zone rule is in force. If the two moments had different local texts, the rows
    // below would not test the repeated hour.
    ASSERT_EQ(QDateTime::fromSecsSinceEpoch(firstHalfPastTwo).toString(Qt::TextDate),
              QDateTime::fromSecsSinceEpoch(secondHalfPastTwo).toString(Qt::TextDate));
    const struct
    {
        const char* name;
        qint64 written;  // the file's time when its entry was written
        qint64 modified; // its time when asked
        // For such an entry the local text is all there is to compare. 7200 seconds after the
        // first 02:30 it is 03:30 winter time, which comes once that night, and one second more
        // already gives another text.
        bool olderEntry; // the entry has only the local text
        bool upToDate;
    } cases[] = {
        {"first 02:30", firstHalfPastTwo, firstHalfPastTwo, false, true},
        {"second 02:30", secondHalfPastTwo, secondHalfPastTwo, false, true},
        {"first 02:30, then the second", firstHalfPastTwo, secondHalfPastTwo, false, false},
        {"second 02:30, then the first", secondHalfPastTwo, firstHalfPastTwo, false, false},
        {"an older entry outside that hour", firstHalfPastTwo + 7200, firstHalfPastTwo + 7200, true, true},
        {"an older entry of a changed file", firstHalfPastTwo + 7200, firstHalfPastTwo + 7201, true, false},
    };
    // Takes seconds since 1970 UTC, so the two half past twos can be told apart. Returns false if
    // the file does not open or refuses the time.
    const auto setTime = [](const QString& path, qint64 seconds) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite)
               && file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds), QFileDevice::FileModificationTime);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(catalogueFile());
        const QString path = module(QStringLiteral("dst.mox3"));
        ASSERT_TRUE(setTime(path, c.written));
        {
            ListPtr list(new ZuMox3PluginList(nullptr));
            DescriptionPtr entry = description(path);
            list->addDescription(entry.get());
            // A QDomElement refers to the node in its document and is not a separate copy.
            // Removing the attribute below therefore changes the catalogue that save() writes.
            QDomElement values = list->findElement(path).firstChildElement(QStringLiteral("Values"));
            EXPECT_EQ(values.attribute(QStringLiteral("createdUtc")).toLongLong(), c.written);
            if (c.olderEntry)
                values.removeAttribute(QStringLiteral("createdUtc"));
            ASSERT_TRUE(list->save());
        }
        // Only after the first list is gone, so the entry holds the time c.written and the file
        // then moves on without it.
        ASSERT_TRUE(setTime(path, c.modified));
        // As at the next start.
        ListPtr reread(new ZuMox3PluginList(nullptr));
        EXPECT_EQ(reread->isUpToDate(path), c.upToDate);
    }
}

TEST_F(PluginListTest, TextsXmlCannotCarryReadBackExactly)
{
    // The string literals are split after \x01 because a hex escape takes in as many hex digits as
    // follow, and the C of "Ctl" is one.
    const struct
    {
        const char* name;
        QString text; // in the module's file name, its name, its vendor's and its folder's
        // A lone surrogate has no UTF-8 form and so cannot stand in a file name. That row uses the
        // plain names "folder" and "m" and tests the text in the two name fields only.
        bool asFileName;
    } cases[] = {
        {"control characters", QStringLiteral("Gain\x01" "Ctl\x1b\x7f"), true},
        {"a non-character", QStringLiteral("Gain") + QChar(0xFFFE), true},
        {"a lone surrogate", QStringLiteral("Gain") + QChar(0xD800) + QStringLiteral("x"), false},
        {"U+FFFD, tab and line end stay as they are", QStringLiteral("G\uFFFDain\t\n"), true},
        {"plain", QStringLiteral("Gain & <Co> \"quoted\""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(catalogueFile());
        // The text is in the folder name too, so it also passes through the entry's group and is
        // tested by removeGroup() below.
        const QString folder = m_dir.filePath(c.asFileName ? c.text : QStringLiteral("folder"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + (c.asFileName ? c.text : QStringLiteral("m")) + ".mox3";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("module");
        file.close();
        {
            // The block ends the list's life before the next one reads the file. There is no call
            // of save() here, so the entry must be on disk by the time the list is released.
            ListPtr list(new ZuMox3PluginList(nullptr));
            DescriptionPtr entry(new ZuMox3PluginDescription(nullptr, folder, path));
            entry->setPluginName(c.text);
            entry->setVendorPluginName(c.text);
            entry->setValid(true);
            entry->setDamaged(false);
            list->addDescription(entry.get());
        }
        ListPtr reread(new ZuMox3PluginList(nullptr));
        // No .bad file means that the catalogue was read whole, so the text was written in a form
        // XML accepts.
        EXPECT_FALSE(QFile::exists(catalogueFile() + QStringLiteral(".bad")));
        EXPECT_TRUE(reread->contains(path));
        EXPECT_TRUE(reread->isUpToDate(path));
        // This record has m_dir as its group while the entry has the folder. The entry is still
        // found, since the path alone selects it.
        DescriptionPtr copy = description(path);
        ASSERT_TRUE(reread->readDescription(copy.get()));
        EXPECT_EQ(copy->pluginName(), c.text);
        EXPECT_EQ(copy->vendorPluginName(), c.text);
        EXPECT_TRUE(copy->isValid());
        reread->removeGroup(folder);
        EXPECT_FALSE(reread->contains(path));
        QFile::remove(path);
    }
}

TEST_F(PluginListTest, ADocumentThatDoesNotReadWholeKeepsWhatItCan)
{
    const QString crashed = module(QStringLiteral("crashed.mox3"));
    const QString good = module(QStringLiteral("good.mox3"));
    const QString last = module(QStringLiteral("last.mox3"));
    // An entry as an earlier writer left it: not valid and damaged for a
    // module that brought the program down.
    const auto entry = [](const QString& path, const QByteArray& name, bool works) {
        // Name goes in as raw bytes without escaping, which is how the rows get a control
        // character or broken UTF-8 into the file.
        return "<Plugin path=\"" + path.toUtf8() + "\" groupDir=\"/g\"><Info valid=\"" + (works ? "1" : "0")
               + "\" damaged=\"" + (works ? "0" : "1") + "\" versionnumber=\"1.0.0\"/><Values name=\"" + name
               + "\"/><Properties category=\"effect\"/><Enabled state=\"1\"/></Plugin>";
    };
    const QByteArray head = "<!DOCTYPE Mox3Plugins>\n<Mox3Plugins>\n";
    const QByteArray tail = "</Mox3Plugins>\n";
    // What counts is whether an entry was closed. The 60 bytes left of the third entry stop before
    // its end tag, so it is dropped while the two before it stay. In the last row the second entry
    // is opened and not closed, so only the first one is kept.
    const struct
    {
        const char* name;
        QByteArray text;
        QStringList kept; // the paths read back, in order
        // Empty where the name is not compared. For the broken UTF-8 row that leaves only the
        // check that the entry itself is kept.
        QString goodName;
    } cases[] = {
        {"a raw control character in a name",
         head + entry(crashed, "C", false) + entry(good, "Gain\x01" "Ctl", true) + entry(last, "L", false) + tail,
         {crashed, good, last}, QStringLiteral("Gain\uFFFDCtl")},
        {"broken UTF-8 in a name",
         head + entry(crashed, "C", false) + entry(good, "Gain\xff\xe2\x82", true) + entry(last, "L", false) + tail,
         {crashed, good, last}, QString()},
        {"cut short in the third entry",
         head + entry(crashed, "C", false) + entry(good, "G", true) + entry(last, "L", false).left(60),
         {crashed, good}, QStringLiteral("G")},
        // The stream reader takes the attribute; saved, it would not read back.
        {"an attribute name XML does not allow",
         head + entry(crashed, "C", false)
             + entry(good, "G", true).replace("<Values ", "<Values create\x7f" "=\"\" ")
             + entry(last, "L", false) + tail,
         {crashed, good, last}, QStringLiteral("G")},
        // The stream reader takes the names (U+00B7 within them); saved, they
        // would not read back. Dropped with what they hold.
        {"element names XML does not allow",
         head + entry(crashed, "C", false) + "<Plug\xc2\xb7in path=\"/x.mox3\"><Info valid=\"1\"/></Plug\xc2\xb7in>"
             + entry(good, "G", true).replace("<Values ", "<Ex\xc2\xb7tra a=\"1\"><Info/></Ex\xc2\xb7tra><Values ")
             + entry(last, "L", false) + tail,
         {crashed, good, last}, QStringLiteral("G")},
        {"an unclosed element inside the second entry",
         head + entry(crashed, "C", false) + "<Plugin path=\"" + good.toUtf8() + "\"><Info valid=\"1\">" + tail,
         {crashed}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(catalogueFile() + QStringLiteral(".bad"));
        {
            ListPtr list = listFrom(c.text);
            QFile aside(catalogueFile() + QStringLiteral(".bad"));
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
            // The file set aside holds the original bytes, including those that could not be read,
            // and not a rewritten form.
            EXPECT_EQ(aside.readAll(), c.text);
            QStringList kept;
            // The paths are asked for in the fixed order of the expected lists, so kept can be
            // compared with c.kept directly.
            for (const QString& path : {crashed, good, last}) {
                if (list->contains(path))
                    kept.append(path);
            }
            EXPECT_EQ(kept, c.kept);
            // The mark that keeps a module from being loaded again stays.
            EXPECT_TRUE(list->isDamaged(crashed));
            EXPECT_FALSE(list->isValid(crashed));
            if (!c.goodName.isEmpty()) {
                DescriptionPtr read = description(good);
                ASSERT_TRUE(list->readDescription(read.get()));
                EXPECT_EQ(read->pluginName(), c.goodName);
                EXPECT_FALSE(read->isDamaged());
            }
        }
        // What it saved reads whole.
        QFile::remove(catalogueFile() + QStringLiteral(".bad"));
        ListPtr reread(new ZuMox3PluginList(nullptr));
        // The .bad file of the first reading was removed just before this list was made, so one
        // found here would come from the second reading.
        EXPECT_FALSE(QFile::exists(catalogueFile() + QStringLiteral(".bad")));
        EXPECT_TRUE(reread->contains(crashed));
    }
}

TEST_F(PluginListTest, AFileThatIsNoCatalogueIsKeptAside)
{
    // An entry that is cut off, XML with another root element, bytes that are not XML and an empty
    // file. None of them gives an entry to keep, and even the empty file is set aside.
    const QByteArray cases[] = {
        "<Mox3Plugins><Plugin path=\"/x.mox3\">",
        "<Other><Plugin path=\"/x.mox3\"/></Other>",
        "\x01\x02 not text",
        "",
    };
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.constData());
        ListPtr list = listFrom(text);
        QFile aside(catalogueFile() + QStringLiteral(".bad"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), text);

        // A new document records and saves as before.
        const QString path = module(QStringLiteral("fresh.mox3"));
        DescriptionPtr fresh = description(path);
        list->addDescription(fresh.get());
        EXPECT_TRUE(list->contains(path));
        ASSERT_TRUE(list->save());
        ListPtr reread(new ZuMox3PluginList(nullptr));
        EXPECT_TRUE(reread->contains(path));
        // Cleared for the next row, and for the check after the loop that a good catalogue leaves
        // no such file.
        QFile::remove(aside.fileName());
    }

    // A good catalogue stays where it is.
    ListPtr good = listFrom("<!DOCTYPE Mox3Plugins>\n<Mox3Plugins/>\n");
    EXPECT_FALSE(QFile::exists(catalogueFile() + QStringLiteral(".bad")));
}

// A file size limit stands in for a full disk: the save fails and the old
// catalogue stays, whether the new one fits Qt's 16 KiB write buffer or not.
TEST_F(PluginListTest, ASaveTheDiskRefusesKeepsTheOldCatalogue)
{
    // Room is the largest file size allowed, in bytes, and has to lie below the size of the new
    // catalogue. 4 modules need more than 256 bytes but fit the buffer of 16384; 120 modules need
    // more than 24576, so that refusal can come after a part has been written.
    const struct
    {
        const char* name;
        int modules;
        rlim_t room;
        bool aboveBuffer;
    } cases[] = {
        {"below the write buffer", 4, 256, false},
        {"above the write buffer", 120, 24 * 1024, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(catalogueFile());
        const QString kept = module(QStringLiteral("kept.mox3"));
        ListPtr list(new ZuMox3PluginList(nullptr));
        DescriptionPtr first = description(kept);
        list->addDescription(first.get());
        // Saved without a limit. This is the old catalogue whose bytes have to outlast the refused
        // save.
        ASSERT_TRUE(list->save());
        QFile file(catalogueFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray old = file.readAll();
        file.close();

        std::vector<DescriptionPtr> added;
        for (int i = 0; i < c.modules; ++i) {
            // The module files have to exist, since an entry for a missing file is not recorded.
            // They are made before the limit applies.
            added.push_back(description(module(QStringLiteral("module%1.mox3").arg(i))));
            list->addDescription(added.back().get());
        }
        {
            // The limit holds for this block only. Reading back, and the save at the end of the
            // round, need it gone.
            orvanta::test::FileSizeLimit full(c.room);
            // The skip returns from the whole test, so the second row is not tried either.
            if (!full.active())
                GTEST_SKIP() << "no file size limit here";
            EXPECT_FALSE(list->save());
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        file.close();
        ListPtr reread(new ZuMox3PluginList(nullptr));
        EXPECT_TRUE(reread->contains(kept));

        // The refused save lost nothing in memory: the same list still has its entries and can
        // write them once there is room.
        ASSERT_TRUE(list->save());
        // Confirms on the finished file that the row tested the side of the write buffer it
        // claims.
        EXPECT_EQ(QFileInfo(catalogueFile()).size() > kWriteBufferBytes, c.aboveBuffer);
    }
}

} // namespace
