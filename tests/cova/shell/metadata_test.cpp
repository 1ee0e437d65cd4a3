// The profile metadata record: stored texts in and out, bound fields, and
// what counts as a change worth sending.
#include "cova/shell/covametadata.h"

#include <QDomDocument>
#include <QLineEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A record whose source is a text the test sets, counting the loads.
class SourcedMeta : public CovaMetaData
{
public:
    // A load of the record passes through here, so the count tells a fresh read of the source from
    // an answer given out of the document already held.
    QString metaSource() override
    {
        ++loads;
        return source;
    }

    QString source;
    int loads = 0;
};

// The stored form of a document made of the given key and value pairs.
QString storedText(const QList<QPair<QString, QString>>& values)
{
    // Expected texts are compared as whole strings, so this must match the record's own output in
    // element order, indent and line breaks. That is why it takes the record's indent constant
    // instead of a number of its own.
    QDomDocument document;
    QDomElement meta = document.createElement(QStringLiteral("meta"));
    for (const auto& pair : values) {
        QDomElement element = document.createElement(pair.first);
        element.appendChild(document.createTextNode(pair.second));
        meta.appendChild(element);
    }
    document.appendChild(meta);
    QString text = document.toString(CovaMetaData::kMetaIndent);
    // The swap comes after the document has been written out, so it also reaches the ampersands of
    // entities: a value "a & b" is "a &amp; b" in the document and "a @amp; b" in the stored text.
    // The three replacements may run in any order, since none produces a character that another
    // one looks for.
    text.replace(QLatin1Char('<'), QLatin1Char('{'));
    text.replace(QLatin1Char('>'), QLatin1Char('}'));
    text.replace(QLatin1Char('&'), QLatin1Char('@'));
    return text;
}

// Two outcomes are told apart here. A text that yields no document is replaced by a fresh "meta"
// root, which then takes the field's value, while a text that parses to another root is left alone
// and collects to an empty string.
TEST(MetaDataTest, TextsWithoutValuesCollectToNoChange)
{
    // The unparseable text leaves its elements open, so its Paris is lost and not salvaged. The
    // deeply nested text has the root "a": had it been parsed it would count as foreign and
    // collect to nothing, so the expected Rome shows that the parser refused it.
    const struct
    {
        const char* name;
        QString stored;
    } cases[] = {
        {"empty", QString()},
        {"null", QStringLiteral("null")},
        {"unparseable", QStringLiteral("{meta}{city}Paris")},
        {"foreign root", QStringLiteral("{profile}{city}Paris{/city}{/profile}")},
        {"foreign root, one line", QStringLiteral("{other/}")},
        {"nested past the limit", QStringLiteral("{a}").repeated(5000) + QStringLiteral("{/a}").repeated(5000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SourcedMeta record;
        record.setMetaText(c.stored);
        // A null and an empty QString compare equal, so this accepts either of them as the answer
        // for a key without a value.
        EXPECT_EQ(record.metaValue(QStringLiteral("city")), QString());
        QLineEdit city;
        // The text is set before the field is bound and must still be there when collecting, so
        // binding may not overwrite what the widget shows.
        city.setText(QStringLiteral("Rome"));
        record.addLineEditField(&city, QStringLiteral("city"));
        const QString collected = record.collectMetaText();
        // Only a "meta" root takes the field's value.
        if (QString(c.name).startsWith(QLatin1String("foreign")))
            EXPECT_EQ(collected, QString());
        else
            EXPECT_EQ(collected, storedText({{QStringLiteral("city"), QStringLiteral("Rome")}}));
    }
}

// An empty result means there is nothing to send. Without a bound field that must hold even for a
// missing or unusable stored text, although a field would make the same record produce a new
// document.
TEST(MetaDataTest, WithoutFieldsNothingChanges)
{
    for (const QString& stored : {QString(), QStringLiteral("null"), storedText({{"city", "Paris"}})}) {
        SourcedMeta record;
        record.setMetaText(stored);
        EXPECT_EQ(record.collectMetaText(), QString()) << stored.toStdString();
    }
}

TEST(MetaDataTest, StoredFormOfParis)
{
    SourcedMeta record;
    QLineEdit city;
    city.setText(QStringLiteral("Paris"));
    record.addLineEditField(&city, QStringLiteral("city"));
    const QString stored = record.collectMetaText();
    // The expected text is spelled out here instead of coming from storedText(), so a change of
    // the indent constant or of the trailing line break shows up in this test. The record was
    // given no text at all and still builds the complete document.
    EXPECT_EQ(stored, QStringLiteral("{meta}\n {city}Paris{/city}\n{/meta}\n"));
    EXPECT_EQ(record.decodeMetaText(stored), QStringLiteral("<meta>\n <city>Paris</city>\n</meta>\n"));
}

TEST(MetaDataTest, ValuesLoseForbiddenCharacters)
{
    SourcedMeta record;
    // "&amp;" in the document is "@amp;" when stored; "{b}" is an element.
    record.setMetaText(QStringLiteral("{meta}{band}Rock @amp; Roll{/band}{about}a{b}x{/b}c{/about}{/meta}"));
    // Decoding turns "@amp;" into "&amp;", the parser turns that into "&", and reading the value
    // drops the character. The blanks on both sides of it stay, hence the two blanks in a row.
    EXPECT_EQ(record.metaValue(QStringLiteral("band")), QStringLiteral("Rock  Roll"));
    // The value is the text of the whole element including nested ones, "a" + "x" + "c"; the
    // markup of the inner element leaves no trace.
    EXPECT_EQ(record.metaValue(QStringLiteral("about")), QStringLiteral("axc"));
    EXPECT_EQ(record.metaValue(QStringLiteral("missing")), QString());
    EXPECT_EQ(record.metaValue(QString()), QString());
    // Unlike reading a value, sanitizing puts a blank in place of each forbidden character, so the
    // length stays the same: ">{" and "}&" each become two blanks, and the closing "@" becomes a
    // trailing one.
    EXPECT_EQ(record.sanitizeMetaText(QStringLiteral("a<b>{c}&d@")), QStringLiteral("a b  c  d "));
}

TEST(MetaDataTest, FieldsWriteBack)
{
    // The keys "skills" and "x" get no field below. They must come through a collect unchanged,
    // because the collected text replaces the stored one as a whole.
    const QString stored = storedText({{"city", "Paris"}, {"skills", "Mixing"}, {"about", "Hello"}, {"x", "kept"}});
    // The two kinds of field differ when emptied: an empty line edit leaves the stored value, an
    // empty text edit stores the empty text. The "a b" also shows that the editor's text is
    // sanitized before it is stored, since reading back "a<b" would have dropped the character and
    // given "ab".
    const struct
    {
        const char* name;
        QString city;
        QString about;
        QString expectedCity;
        QString expectedAbout;
    } cases[] = {
        {"emptied line keeps its value", QString(), QStringLiteral("Hello"), "Paris", "Hello"},
        {"emptied editor stores empty", QStringLiteral("Paris"), QString(), "Paris", ""},
        {"'<' in a multi-line value becomes a blank", QStringLiteral("Paris"), QStringLiteral("a<b"), "Paris",
         "a b"},
        {"code-set line text loses forbidden characters", QStringLiteral("Ro<me"), QStringLiteral("Hello"), "Rome",
         "Hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SourcedMeta record;
        record.source = stored;
        QLineEdit city;
        QTextEdit about;
        city.setText(c.city);
        about.setPlainText(c.about);
        record.addLineEditField(&city, QStringLiteral("city"));
        record.addTextEditField(&about, QStringLiteral("about"));
        const QString collected = record.collectMetaText();
        SourcedMeta reread;
        // An empty result says that the stored text still stands, so that text is read back
        // instead. The emptied line edit relies on this, as its record ends up equal to the
        // source.
        reread.setMetaText(collected.isEmpty() ? stored : collected);
        EXPECT_EQ(reread.metaValue(QStringLiteral("city")), c.expectedCity);
        EXPECT_EQ(reread.metaValue(QStringLiteral("about")), c.expectedAbout);
        EXPECT_EQ(reread.metaValue(QStringLiteral("skills")), QStringLiteral("Mixing"));
        EXPECT_EQ(reread.metaValue(QStringLiteral("x")), QStringLiteral("kept"));
    }
}

TEST(MetaDataTest, CollectingReloadsFromTheSource)
{
    SourcedMeta record;
    record.source = storedText({{"city", "Paris"}});
    EXPECT_EQ(record.metaValue(QStringLiteral("city")), QStringLiteral("Paris"));
    EXPECT_EQ(record.loads, 1);
    QLineEdit city;
    city.setText(QStringLiteral("Rome"));
    record.addLineEditField(&city, QStringLiteral("city"));
    const QString sent = record.collectMetaText();
    EXPECT_EQ(sent, storedText({{"city", "Rome"}}));
    // Collecting writes the fields into the loaded document and then lets go of it. Were it kept,
    // readers would see Rome although nobody has saved it.
    EXPECT_FALSE(record.isMetaLoaded());
    // Not saved: readers see the source again.
    EXPECT_EQ(record.metaValue(QStringLiteral("city")), QStringLiteral("Paris"));
    // The total of two is one load for the first read and one for the read after collecting; the
    // collect in between worked on the document that was already loaded.
    EXPECT_EQ(record.loads, 2);

    // Once the source holds what was sent, the same field is no change.
    SourcedMeta saved;
    saved.source = sent;
    saved.addLineEditField(&city, QStringLiteral("city"));
    // The field still says Rome and the source now says Rome too, so the comparison is with the
    // source and not with what the widget showed earlier.
    EXPECT_EQ(saved.collectMetaText(), QString());
}

TEST(MetaDataTest, EmptyFieldsOfMissingKeysAreNoChange)
{
    SourcedMeta record;
    record.source = storedText({{"city", "Paris"}});
    QLineEdit skills;
    QTextEdit about;
    record.addLineEditField(&skills, QStringLiteral("skills"));
    record.addTextEditField(&about, QStringLiteral("about"));
    // Neither field may add an element for its missing key, as an added empty element would make
    // the text differ from the source and be sent for nothing.
    EXPECT_EQ(record.collectMetaText(), QString());
    // A stored empty element reads back as the same document.
    record.source = storedText({{"city", "Paris"}, {"about", ""}});
    EXPECT_EQ(record.collectMetaText(), QString());
}

TEST(MetaDataTest, DestroyedWidgetsAreSkipped)
{
    SourcedMeta record;
    record.source = storedText({{"city", "Paris"}, {"about", "Hello"}});
    auto city = std::make_unique<QLineEdit>();
    auto about = std::make_unique<QTextEdit>();
    record.addLineEditField(city.get(), QStringLiteral("city"));
    record.addTextEditField(about.get(), QStringLiteral("about"));
    // The record does not own the widgets, and both are destroyed while still bound. A destroyed
    // field must not pass for an emptied one: an emptied editor would store an empty "about" over
    // Hello and so report a change.
    city.reset();
    about.reset();
    EXPECT_EQ(record.collectMetaText(), QString());
}

TEST(MetaDataTest, CodingRoundTrips)
{
    SourcedMeta record;
    // The round trip holds because the plain text has no brace and no "@" of its own; decoding
    // would turn those into markup characters as well.
    const QString plain = QStringLiteral("<meta><a>x &amp; y</a></meta>");
    EXPECT_EQ(record.encodeMetaText(plain), QStringLiteral("{meta}{a}x @amp; y{/a}{/meta}"));
    EXPECT_EQ(record.decodeMetaText(record.encodeMetaText(plain)), plain);
    EXPECT_EQ(record.decodeMetaText(QString()), QString());
}

} // namespace
