/*
 * Keeps the plug-in catalogue as a DOM tree in which each entry is a child of the root and carries
 * the module's path as an attribute. Entries are built from descriptions, and the queries find
 * them again by that path. A path may occur on more than one entry, and the queries differ in how
 * they treat this: validity looks at every one of them, while damage and version come from the
 * first that has "Info". The methods here change the tree only; none of them saves it, so a caller
 * that wants a change kept has to save afterwards.
 */
#include "plugins/zumox3pluginlist.h"

#include "framework/zuutilities.h"
#include "plugins/zuplugindescription.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

namespace {

const QString kPath = QStringLiteral("path");
const QString kGroupDir = QStringLiteral("groupDir");
const QString kInfo = QStringLiteral("Info");
const QString kValues = QStringLiteral("Values");
const QString kCreated = QStringLiteral("created");
// The same time as seconds since 1970 UTC: the local text of "created"
// names two instants in the hour repeated when daylight saving ends.
const QString kCreatedUtc = QStringLiteral("createdUtc");
const QString kSubPlugin = QStringLiteral("SubPlugin");

// Category words written for codes 1 to 3; the misspelling is the format's.
QString categoryWord(int category)
{
    switch (category) {
    case ZuPluginDescription::kCategoryEffect:
        return QStringLiteral("effect");
    case ZuPluginDescription::kCategoryInstrument:
        return QStringLiteral("instrument");
    case ZuPluginDescription::kCategoryContainer:
        return QStringLiteral("container");
    default:
        return QStringLiteral("unkown");
    }
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

// Appends before the caller fills the element in. That works because a QDomElement is a handle to
// a shared node, so attributes set later still reach the tree.
QDomElement childElement(QDomDocument* document, QDomElement& parent, const QString& tag)
{
    QDomElement element = document->createElement(tag);
    parent.appendChild(element);
    return element;
}

} // namespace

ZuMox3PluginList::ZuMox3PluginList(ZuObject* owner)
    : ZuPluginList(QStringLiteral("Mox3Plugins")),
      ZuSingleton(QStringLiteral("ZuMox3PluginList"), owner)
{
}

// Walks only the direct children of the root, so a "SubPlugin", which also carries a path, is not
// taken for an entry. The elements returned are handles into the document: changing one changes
// the catalogue.
QList<QDomElement> ZuMox3PluginList::elementsOf(const QString& path) const
{
    QList<QDomElement> found;
    for (QDomElement child = root().firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (textAttribute(child, kPath) == path)
            found.append(child);
    }
    return found;
}

QDomElement ZuMox3PluginList::firstInfoOf(const QString& path) const
{
    for (const QDomElement& element : elementsOf(path)) {
        if (!element.firstChildElement(kInfo).isNull())
            return element;
    }
    return QDomElement();
}

void ZuMox3PluginList::addSubDescription(ZuPluginDescription* description, ZuPluginDescription* sub)
{
    if (!description)
        return;
    QDomElement element = findElement(description->path());
    // The sub-plug-in gets the same layout as an entry, nested in the entry of its module. Without
    // such an entry nothing is written.
    if (!element.isNull())
        writeElement(kSubPlugin, element, sub);
}

bool ZuMox3PluginList::hasSubDescription(ZuPluginDescription* description, int index)
{
    if (!description || index < 0)
        return false;
    const QDomElement element = findElement(description->path());
    // Counts "SubPlugin" elements at any depth below the entry, not just its direct children; the
    // index starts at 0.
    return !element.isNull() && index < element.elementsByTagName(kSubPlugin).count();
}

void ZuMox3PluginList::readSubDescription(int index, ZuPluginDescription* description,
                                          ZuPluginDescription* target)
{
    if (!description)
        return;
    const QDomElement element = findElement(description->path());
    // item() gives a null node for an index out of range, so hasSubDescription() is the check to
    // make first.
    if (!element.isNull())
        readElement(element.elementsByTagName(kSubPlugin).item(index).toElement(), target);
}

bool ZuMox3PluginList::contains(const QString& path)
{
    return !elementsOf(path).isEmpty();
}

// One valid entry is enough: flags 0 and 1 on two entries give true, a single 0 gives false. A
// missing flag reads as 0.
bool ZuMox3PluginList::isValid(const QString& path)
{
    bool anyInfo = false;
    for (const QDomElement& element : elementsOf(path)) {
        const QDomElement info = element.firstChildElement(kInfo);
        if (info.isNull())
            continue;
        anyInfo = true;
        if (info.attribute(QStringLiteral("valid")).toInt() != 0)
            return true;
    }
    return !anyInfo;
}

// Looks only at the first entry with "Info", where a missing flag reads as undamaged. An unknown
// path is therefore valid and damaged at once, so a caller has to ask both questions.
bool ZuMox3PluginList::isDamaged(const QString& path)
{
    const QDomElement element = firstInfoOf(path);
    if (element.isNull())
        return true;
    return element.firstChildElement(kInfo).attribute(QStringLiteral("damaged")).toInt() != 0;
}

bool ZuMox3PluginList::isUpToDate(const QString& path)
{
    if (root().firstChild().isNull())
        return versionMatches(path);
    const QDomElement element = findElement(path);
    if (element.isNull())
        return versionMatches(path);
    // Stays true when the entry has no "Values", as there is nothing to compare with the file.
    bool current = true;
    const QDomElement values = element.firstChildElement(kValues);
    if (!values.isNull()) {
        const QFileInfo file(path);
        const QString created = values.attribute(kCreated);
        bool hasUtc = false;
        // A missing or unreadable attribute leaves hasUtc false, which leads to the local text
        // below.
        const qint64 utc = values.attribute(kCreatedUtc).toLongLong(&hasUtc);
        // Both keep whole seconds; the file's time is cut to them. Older
        // catalogues have the local text only.
        if (hasUtc && file.exists()) {
            current = utc == file.lastModified().toSecsSinceEpoch();
        } else if (!created.isEmpty() && file.exists()) {
            const QDateTime stored = QDateTime::fromString(created, Qt::TextDate);
            // Text that cannot be parsed as a date counts as a changed file.
            current = stored.isValid() && stored.toSecsSinceEpoch() == file.lastModified().toSecsSinceEpoch();
        }
        bool isNumber = false;
        const qint32 size = values.attribute(QStringLiteral("size")).toInt(&isNumber);
        // The size can only turn a matching time into a mismatch: stored 5000 against a file of
        // 5001 bytes is out of date. A stored size that is zero or not a number is skipped. For a
        // file that is gone both time checks are passed over, but its size reads as 0, so a
        // positive stored size still fails.
        if (current && isNumber && size > 0)
            current = size == static_cast<qint32>(file.size());
    }
    // A changed file is tested again whatever its version says: modules
    // without a version resource all answer 1.0.0.
    return current;
}

// Takes out only the first entry of the path; further ones stay and need further calls.
void ZuMox3PluginList::remove(const QString& path)
{
    const QList<QDomElement> found = elementsOf(path);
    if (!found.isEmpty())
        root().removeChild(found.first());
}

void ZuMox3PluginList::removeGroup(const QString& folder)
{
    // Both sides are made absolute and cleaned before the comparison, so "/plugins/a/" and
    // "/plugins/b/../a" name the same group.
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Collected first and removed afterwards: a removed node has no next sibling, so removing
    // inside the walk would end it early.
    QList<QDomElement> group;
    for (QDomElement child = root().firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString stored = textAttribute(child, kGroupDir);
        if (!stored.isEmpty() && QDir::cleanPath(QFileInfo(stored).absoluteFilePath()) == target)
            group.append(child);
    }
    QDomElement top = root();
    for (QDomElement& child : group)
        top.removeChild(child);
}

void ZuMox3PluginList::writeElement(const QString& tag, QDomElement& parent, ZuPluginDescription* description)
{
    if (!description)
        return;
    const QFileInfo file(description->path());
    if (!file.exists())
        return;
    QDomDocument* doc = document();
    QDomElement element = childElement(doc, parent, tag);
    setTextAttribute(element, kPath, description->path());

    QDomElement info = childElement(doc, element, kInfo);
    info.setAttribute(QStringLiteral("valid"), flagText(description->isValid()));
    info.setAttribute(QStringLiteral("damaged"), flagText(description->isDamaged()));
    const ZuPluginVersion version = description->version();
    // versionOf() reads this back, so the three numbers have to stay in this order: major 2, minor
    // 1, build 7 becomes "2.1.7".
    info.setAttribute(QStringLiteral("versionnumber"),
                      QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.build));

    QDomElement architecture = childElement(doc, element, QStringLiteral("Architecture"));
    architecture.setAttribute(QStringLiteral("type"), description->architectureType());

    QDomElement values = childElement(doc, element, kValues);
    setTextAttribute(values, QStringLiteral("name"), description->pluginName());
    setTextAttribute(values, QStringLiteral("vendorpluginname"), description->vendorPluginName());
    // The size comes from the description, the time from the file as it is now; isUpToDate() later
    // compares both with the file.
    values.setAttribute(QStringLiteral("size"), description->fileSize());
    const QDateTime modified = file.lastModified();
    values.setAttribute(kCreated, modified.toString(Qt::TextDate));
    values.setAttribute(kCreatedUtc, QString::number(modified.toSecsSinceEpoch()));

    QDomElement properties = doc->createElement(QStringLiteral("Properties"));
    properties.setAttribute(QStringLiteral("uniqueID"), description->uniqueId());
    properties.setAttribute(QStringLiteral("numInputs"), description->inputCount());
    properties.setAttribute(QStringLiteral("numOutputs"), description->outputCount());
    properties.setAttribute(QStringLiteral("isInstrument"), flagText(description->isInstrument()));
    properties.setAttribute(QStringLiteral("receivesEvents"), flagText(description->receivesEvents()));
    properties.setAttribute(QStringLiteral("transmitsEvents"), flagText(description->transmitsEvents()));
    properties.setAttribute(QStringLiteral("receiveMoxMidiEvent"), flagText(description->receivesMoxMidiEvents()));
    properties.setAttribute(QStringLiteral("category"), categoryWord(description->category()));
    // Set on the entry itself, not on "Properties", because removeGroup() looks for it there.
    setTextAttribute(element, kGroupDir, description->groupFolder());
    element.appendChild(properties);

    QDomElement enabled = childElement(doc, element, QStringLiteral("Enabled"));
    enabled.setAttribute(QStringLiteral("state"), flagText(description->isEnabled()));
}

ZuPluginVersion ZuMox3PluginList::versionOf(const QString& path)
{
    const QDomElement element = firstInfoOf(path);
    ZuVersionInfo read;
    const QString text = element.firstChildElement(kInfo).attribute(QStringLiteral("versionnumber"));
    // A null element yields an empty text, so reading the attribute before this check does no
    // harm. The third number is called micro in the parsed form and build in the plug-in version.
    if (element.isNull() || text.isEmpty() || !parseVersionNumber(text, read))
        return ZuPluginVersion();
    return ZuPluginVersion{read.major, read.minor, read.micro};
}
