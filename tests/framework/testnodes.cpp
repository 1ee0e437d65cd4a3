#include "testnodes.h"

#include "framework/zunodedocument.h"

namespace orvanta::test {

namespace {
QStringList s_destroyed;

ZuNode* createTestNode(const QString& className)
{
    if (className == QLatin1String("TestTrack"))
        return new TestTrackNode;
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

void registerTestNodeClasses()
{
    for (const char* name : {"TestNode", "TestClip", "TestTrack"})
        registerNodeClass(QString::fromLatin1(name), createTestNode);
}

QStringList takeDestroyedNodes()
{
    QStringList list;
    list.swap(s_destroyed);
    return list;
}

int referenceCount(ZuObject* object)
{
    const int count = object->retain() - 1;
    object->release();
    return count;
}

} // namespace orvanta::test
