/*
 * Keeps the host's top-level objects in a map by name, each held by one reference taken over in
 * addObject(). findObject() adds a reference for the module, so an object it found stays alive
 * after removeObject(). objectCount() walks the held trees recursively.
 */
#include "simhost/simobjecttree.h"

#include "simhost/simnode.h"

namespace SimHost {

SimObjectTree::SimObjectTree(SimLog* log)
    : SimObject(log, QStringLiteral("objects"))
{
    answer(Tarvik::IHostObjectTree::iid, static_cast<Tarvik::IHostObjectTree*>(this));
}

SimObjectTree::~SimObjectTree()
{
    for (SimNode* object : qAsConst(m_objects))
        object->release();
}

Tarvik::IHostValue* SimObjectTree::findObject(Tarvik::FIDString name, std::int32_t flags)
{
    const QByteArray key(name ? name : "");
    logCall(QStringLiteral("IHostObjectTree"), QStringLiteral("findObject"),
            QStringLiteral("%1 %2").arg(QString::fromLatin1(key)).arg(flags));
    SimNode* object = m_objects.value(key);
    if (!object)
        return nullptr;
    object->addRef();
    return object;
}

void SimObjectTree::addObject(const QByteArray& name, SimNode* object)
{
    // The insert below only overwrites the pointer, so the older object has to be released here.
    if (SimNode* old = m_objects.value(name))
        old->release();
    m_objects.insert(name, object);
}

void SimObjectTree::removeObject(const QByteArray& name)
{
    if (SimNode* old = m_objects.take(name))
        old->release();
}

namespace {

// A node and its attribute list, with its children and members.
int countWithChildren(const SimNode* node)
{
    // A bare node counts 2, itself and its attribute list; with one bare child it counts 4. A node
    // reached by two ways is counted twice.
    int count = node->attributes() ? 2 : 1;
    for (int i = 0; i < node->childCount(); ++i)
        count += countWithChildren(node->childAt(i));
    for (const SimNode* member : node->members())
        count += countWithChildren(member);
    return count;
}

} // namespace

int SimObjectTree::objectCount() const
{
    int count = 0;
    for (const SimNode* object : m_objects)
        count += countWithChildren(object);
    return count;
}

} // namespace SimHost
