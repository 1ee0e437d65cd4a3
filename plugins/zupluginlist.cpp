/*
 * Moves plug-in descriptions in and out of the catalogue's XML document, which the base class
 * loads, owns and saves. Modules are direct children of the root element; findElement picks one by
 * its path and readElement copies its attributes and child elements into a description. Adding
 * goes through writeElement, which a derived class supplies. Texts XML cannot carry pass through
 * the setTextAttribute and textAttribute pair, so both must agree on the second attribute's name
 * and format.
 */
#include "plugins/zupluginlist.h"

#include "framework/zuutilities.h"
#include "plugins/zuplugindescription.h"

#include <QDomDocument>

namespace {

const QString kPathAttribute = QStringLiteral("path");
const QString kExactSuffix = QStringLiteral("Utf16");
constexpr int kHexDigitsPerUnit = 4;
constexpr int kHexBase = 16;

// Category words, indexed by category code.
const char* const kCategoryWords[] = {nullptr, "effect", "instrument", "container"};

// The codes index the word table directly, so the constants and the order of the words must change
// together. The comparison is case-sensitive; an empty or unknown word gives kCategoryOther.
int categoryOf(const QString& word)
{
    for (int code = ZuPluginDescription::kCategoryEffect; code <= ZuPluginDescription::kCategoryContainer; ++code) {
        if (word == QLatin1String(kCategoryWords[code]))
            return code;
    }
    return ZuPluginDescription::kCategoryOther;
}

// A missing or non-numeric attribute converts to 0, so "1" reads as true but the word "true" reads
// as false.
bool flagOf(const QDomElement& element, const char* name)
{
    return element.attribute(QLatin1String(name)).toInt() != 0;
}

int numberOf(const QDomElement& element, const char* name)
{
    return element.attribute(QLatin1String(name)).toInt();
}

} // namespace

ZuPluginList::ZuPluginList(const QString& name)
    : ZuPluginListBase(name)
{
}

// The returned element is a handle to the document's own node, so children appended through it
// land in the document.
QDomElement ZuPluginList::root() const
{
    return document()->firstChildElement(listName());
}

void ZuPluginList::addDescription(ZuPluginDescription* description)
{
    QDomElement top = root();
    if (!top.isNull())
        writeElement(QStringLiteral("Plugin"), top, description);
}

void ZuPluginList::addSubDescription(ZuPluginDescription*, ZuPluginDescription*) {}

bool ZuPluginList::hasSubDescription(ZuPluginDescription*, int)
{
    return false;
}

void ZuPluginList::readSubDescription(int, ZuPluginDescription*, ZuPluginDescription*) {}

// True means that an entry was found, not that fields were filled: an entry without "Properties"
// leaves the description as it was.
bool ZuPluginList::readDescription(ZuPluginDescription* description)
{
    if (!description)
        return false;
    const QDomElement element = findElement(description->path());
    if (element.isNull())
        return false;
    readElement(element, description);
    return true;
}

bool ZuPluginList::contains(const QString&)
{
    return false;
}

bool ZuPluginList::isValid(const QString&)
{
    return false;
}

bool ZuPluginList::isDamaged(const QString&)
{
    return false;
}

bool ZuPluginList::isUpToDate(const QString&)
{
    return false;
}

void ZuPluginList::remove(const QString&) {}

void ZuPluginList::removeGroup(const QString&) {}

void ZuPluginList::readElement(const QDomElement& element, ZuPluginDescription* description)
{
    if (!description || element.isNull())
        return;
    const QDomElement properties = element.firstChildElement(QStringLiteral("Properties"));
    if (properties.isNull())
        return;
    // Inside "Properties" a missing attribute overwrites the field with 0, false or
    // kCategoryOther. The child elements below differ: when one is absent, the description keeps
    // the values it had.
    description->setUniqueId(numberOf(properties, "uniqueID"));
    description->setInputCount(numberOf(properties, "numInputs"));
    description->setOutputCount(numberOf(properties, "numOutputs"));
    description->setInstrument(flagOf(properties, "isInstrument"));
    description->setReceivesEvents(flagOf(properties, "receivesEvents"));
    description->setTransmitsEvents(flagOf(properties, "transmitsEvents"));
    description->setReceivesMoxMidiEvents(flagOf(properties, "receiveMoxMidiEvent"));
    description->setCategory(categoryOf(properties.attribute(QStringLiteral("category"))));

    const QDomElement architecture = element.firstChildElement(QStringLiteral("Architecture"));
    if (!architecture.isNull())
        description->setArchitectureType(numberOf(architecture, "type"));
    const QDomElement values = element.firstChildElement(QStringLiteral("Values"));
    if (!values.isNull()) {
        description->setVendorPluginName(textAttribute(values, QStringLiteral("vendorpluginname")));
        // The name a tested module was listed and created by, so it stays
        // the same at every later start.
        const QString name = textAttribute(values, QStringLiteral("name"));
        // An entry without a stored name leaves the description's present name in place.
        if (!name.isEmpty())
            description->setPluginName(name);
    }
    const QDomElement info = element.firstChildElement(QStringLiteral("Info"));
    if (!info.isNull()) {
        description->setValid(flagOf(info, "valid"));
        description->setDamaged(flagOf(info, "damaged"));
        ZuVersionInfo read;
        const QString text = info.attribute(QStringLiteral("versionnumber"));
        // The version is replaced only when the text parses; otherwise the description keeps its
        // earlier one.
        if (!text.isEmpty() && parseVersionNumber(text, read))
            description->setVersion(ZuPluginVersion{read.major, read.minor, read.micro});
    }
    const QDomElement enabled = element.firstChildElement(QStringLiteral("Enabled"));
    // Only the state 1 enables; any other number, or a missing attribute, disables.
    if (!enabled.isNull())
        description->setEnabled(numberOf(enabled, "state") == 1);
}

QDomElement ZuPluginList::findElement(const QString& path) const
{
    // Paths are compared in their decoded form, so one with a control character is found too.
    // Elements without a path are skipped, which means an empty path matches nothing. With several
    // entries for one path the earliest added wins.
    for (QDomElement child = root().firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString stored = textAttribute(child, kPathAttribute);
        if (!stored.isEmpty() && stored == path)
            return child;
    }
    return QDomElement();
}

bool ZuPluginList::versionMatches(const QString& path)
{
    const ZuVersionInfo file = fileVersionInfo(path);
    return ZuPluginVersion{file.major, file.minor, file.micro} == versionOf(path);
}

void ZuPluginList::setTextAttribute(QDomElement& element, const QString& name, const QString& text)
{
    const QString shown = xmlSafeText(text);
    element.setAttribute(name, shown);
    if (shown == text) {
        // A second attribute left from an earlier text must go, because textAttribute prefers it
        // and would return the old text.
        element.removeAttribute(name + kExactSuffix);
        return;
    }
    QString exact;
    exact.reserve(text.size() * kHexDigitsPerUnit);
    // Each UTF-16 unit becomes exactly four zero-padded digits, so the reader can cut the string
    // without separators: "a" followed by U+0001 gives "00610001". A character outside the basic
    // plane takes two units, eight digits.
    for (const QChar unit : text)
        exact += QStringLiteral("%1").arg(unit.unicode(), kHexDigitsPerUnit, kHexBase, QLatin1Char('0'));
    element.setAttribute(name + kExactSuffix, exact);
}

QString ZuPluginList::textAttribute(const QDomElement& element, const QString& name)
{
    const QString exact = element.attribute(name + kExactSuffix);
    // A length that is no multiple of four cannot be whole units: "0061000" has seven digits, so
    // the plain attribute is returned instead.
    if (!exact.isEmpty() && exact.size() % kHexDigitsPerUnit == 0) {
        QString text;
        text.reserve(exact.size() / kHexDigitsPerUnit);
        bool ok = true;
        // A group that is not hexadecimal clears ok and ends the loop; the partial text is then
        // dropped in favour of the plain attribute.
        for (int i = 0; ok && i < exact.size(); i += kHexDigitsPerUnit)
            text.append(QChar(ushort(exact.midRef(i, kHexDigitsPerUnit).toUShort(&ok, kHexBase))));
        if (ok)
            return text;
    }
    return element.attribute(name);
}
