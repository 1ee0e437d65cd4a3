/*
 * Builds test nodes by class name and carries their fields to DOM elements and back under matching
 * attribute names. The classes must be registered before the factory can create them by name.
 * Destructors add to one list shared by the whole process, so a test that wants only its own nodes
 * empties it with takeDestroyedNodes first.
 */
#include "testnodes.h"

#include "framework/zunodedocument.h"

namespace orvanta::test {

namespace {
QStringList s_destroyed;

ZuNode* createTestNode(const QString& className)
{
    if (className == QLatin1String("TestTrack"))
        return new TestTrackNode;
    if (className == QLatin1String("TestNotes"))
        return new TestNotesNode;
    // TestClip ends up here and keeps its own name while being a plain TestNode.
    return new TestNode(className);
}
} // namespace

TestNode::TestNode(const QString& className)
    : ZuNode(className)
{
}

TestNode::~TestNode()
{
    s_destroyed.append(nodeName());
}

bool TestNode::writeProperties(QDomElement&, QDomElement& properties)
{
    writeDoubleAttribute(properties, QStringLiteral("level"), level);
    writeDoubleAttribute(properties, QStringLiteral("start"), startSeconds, kExactDecimals);
    writeIntAttribute(properties, QStringLiteral("count"), count);
    return true;
}

bool TestNode::readProperties(const QDomElement&, const QDomElement& properties)
{
    level = readDoubleAttribute(properties, QStringLiteral("level"), 0.0);
    startSeconds = readDoubleAttribute(properties, QStringLiteral("start"), 0.0);
    count = readIntAttribute(properties, QStringLiteral("count"), 0);
    return true;
}

void TestNode::afterLoad()
{
    ++afterLoadCalls;
}

bool TestNotesNode::writeProperties(QDomElement& element, QDomElement& properties)
{
    TestNode::writeProperties(element, properties);
    // Goes on the node element itself, not on the properties element, and is read back from there.
    writeIntAttribute(element, QStringLiteral("noteCount"), notes.size());
    properties.setAttribute(QStringLiteral("zeta"), direct);
    properties.setAttribute(QStringLiteral("alpha"), QStringLiteral("first by name"));
    QDomDocument document = element.ownerDocument();
    for (const QString& text : qAsConst(notes)) {
        QDomElement note = document.createElement(QStringLiteral("note"));
        note.setAttribute(QStringLiteral("text"), text);
        element.appendChild(note);
    }
    QDomElement memoElement = document.createElement(QStringLiteral("memo"));
    memoElement.appendChild(document.createTextNode(memo));
    element.appendChild(memoElement);
    return true;
}

bool TestNotesNode::readProperties(const QDomElement& element, const QDomElement& properties)
{
    TestNode::readProperties(element, properties);
    // The default of -1 tells a missing attribute from a written count of 0.
    countOnElement = readIntAttribute(element, QStringLiteral("noteCount"), -1);
    direct = properties.attribute(QStringLiteral("zeta"));
    // Reading into a node that already holds notes replaces them.
    notes.clear();
    for (QDomElement note = element.firstChildElement(QStringLiteral("note")); !note.isNull();
         note = note.nextSiblingElement(QStringLiteral("note")))
        notes.append(note.attribute(QStringLiteral("text")));
    memo = element.firstChildElement(QStringLiteral("memo")).text();
    return true;
}

void registerTestNodeClasses()
{
    for (const char* name : {"TestNode", "TestClip", "TestTrack", "TestNotes"})
        registerNodeClass(QString::fromLatin1(name), createTestNode);
}

QStringList takeDestroyedNodes()
{
    QStringList list;
    // The swap hands over the names and leaves the shared list empty in one step.
    list.swap(s_destroyed);
    return list;
}

int referenceCount(ZuObject* object)
{
    // retain returns the raised count: 3 means there were 2 before. The caller must hold a
    // reference, or the release below would be the last one.
    const int count = object->retain() - 1;
    object->release();
    return count;
}

} // namespace orvanta::test
