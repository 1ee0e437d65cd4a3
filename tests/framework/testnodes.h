#pragma once

#include "framework/zunode.h"

#include <QStringList>

// Node classes for the node tree and document tests, registered in the
// process-wide node class factory.
namespace orvanta::test {

// A node with a few attributes of its own; logs its destruction.
class TestNode : public ZuNode
{
    Q_OBJECT

public:
    explicit TestNode(const QString& className = QStringLiteral("TestNode"));
    ~TestNode() override;

    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;
    void afterLoad() override;

    double level = 0.0;       // written with 6 significant digits
    double startSeconds = 0.0; // written exactly
    int count = 0;
    int afterLoadCalls = 0;
};

// A second Qt class, derived from TestNode.
class TestTrackNode : public TestNode
{
    Q_OBJECT

public:
    TestTrackNode() : TestNode(QStringLiteral("TestTrack")) {}
};

// A node that also uses the DOM itself, as some classes do: an attribute on
// its node element, attributes set on the properties element directly and
// elements of its own ("note" per entry, "memo" with text) before its
// child nodes; it reads them back through the DOM.
class TestNotesNode : public TestNode
{
    Q_OBJECT

public:
    TestNotesNode() : TestNode(QStringLiteral("TestNotes")) {}

    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

    QStringList notes;
    QString memo;
    QString direct;
    int countOnElement = -1;
};

// Registers "TestNode", "TestClip" (a TestNode), "TestTrack" and "TestNotes".
void registerTestNodeClasses();

// Node names of the nodes destroyed since the last call.
QStringList takeDestroyedNodes();

// The reference count without changing it.
int referenceCount(ZuObject* object);

} // namespace orvanta::test
