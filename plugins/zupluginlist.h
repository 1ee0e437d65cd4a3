#pragma once

#include "plugins/host/zupluginversion.h"
#include "plugins/zupluginlistbase.h"

#include <QDomElement>
#include <QString>

class ZuPluginDescription;

// A catalogue document that records plug-in descriptions, one "Plugin"
// element per module in the order of addition, keyed by the module path,
// and answers questions about a module path. GUI thread.
class ZuPluginList : public ZuPluginListBase
{
public:
    explicit ZuPluginList(const QString& name);

    // Appends one more element for the description (no check for an entry
    // with the same path).
    virtual void addDescription(ZuPluginDescription* description);
    // Sub-descriptions of container modules; nothing here.
    virtual void addSubDescription(ZuPluginDescription* description, ZuPluginDescription* sub);
    virtual bool hasSubDescription(ZuPluginDescription* description, int index);
    virtual void readSubDescription(int index, ZuPluginDescription* description, ZuPluginDescription* target);
    // Fills the description from the entry of its path; false without one.
    virtual bool readDescription(ZuPluginDescription* description);

    // Questions about the entries of a path; every answer is false here.
    virtual bool contains(const QString& path);
    virtual bool isValid(const QString& path);
    virtual bool isDamaged(const QString& path);
    virtual bool isUpToDate(const QString& path);
    // Removes the first entry of the path, or every entry of a folder.
    virtual void remove(const QString& path);
    virtual void removeGroup(const QString& folder);

    // Fills the description from an element; nothing when the element has
    // no "Properties" child.
    virtual void readElement(const QDomElement& element, ZuPluginDescription* description);
    // Appends an element with the tag for the description to the parent.
    virtual void writeElement(const QString& tag, QDomElement& parent, ZuPluginDescription* description) = 0;
    // The version stored for the path.
    virtual ZuPluginVersion versionOf(const QString& path) = 0;

    // The first direct child of the root whose "path" is the path, or null.
    QDomElement findElement(const QString& path) const;
    // Whether the module's own version resource (1.0.0 without one) is the
    // stored version.
    bool versionMatches(const QString& path);

    // Text attributes. A text with characters XML cannot carry (a file name
    // with a control character) is written with them shown as U+FFFD and
    // kept exactly in a second attribute, the name + "Utf16" (hexadecimal
    // UTF-16 code units); reading prefers that one.
    static void setTextAttribute(QDomElement& element, const QString& name, const QString& text);
    static QString textAttribute(const QDomElement& element, const QString& name);

protected:
    // The root element, or null.
    QDomElement root() const;
};
