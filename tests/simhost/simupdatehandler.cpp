/*
 * Keeps links between followed objects and their dependents, and passes change messages along
 * them. An object is stored and compared by the pointer it answers for FUnknown, so a link made
 * through one of its interfaces is found through another. A message goes to deliver at once, or
 * waits in a queue, with a reference on its object, until flush is called.
 */
#include "simhost/simupdatehandler.h"

#include "simhost/simlog.h"

#include <algorithm>

namespace SimHost {

SimUpdateHandler::SimUpdateHandler(SimLog* log)
    : SimObject(log, QStringLiteral("updateHandler"))
{
    answer(Tarvik::IUpdateHandler::iid, static_cast<Tarvik::IUpdateHandler*>(this));
}

SimUpdateHandler::~SimUpdateHandler()
{
    // A queued entry still owns the reference post took; links own none, so m_dependents needs no
    // cleanup.
    for (const Queued& q : m_queue)
        q.object->release();
}

Tarvik::FUnknown* SimUpdateHandler::identityOf(Tarvik::FUnknown* object)
{
    if (!object)
        return nullptr;
    void* identity = nullptr;
    // An object that does not answer for FUnknown is identified by the pointer it came with.
    if (object->queryInterface(Tarvik::FUnknown::iid, &identity) != Tarvik::kResultOk || !identity)
        return object;
    auto* unknown = static_cast<Tarvik::FUnknown*>(identity);
    // The query added a reference; it is given back at once because the identity serves for
    // comparing, not for keeping the object alive.
    unknown->release();
    return unknown;
}

Tarvik::tresult SimUpdateHandler::registerDependent(Tarvik::FUnknown* object, Tarvik::IDependent* dependent)
{
    logCall(QStringLiteral("IUpdateHandler"), QStringLiteral("registerDependent"));
    if (!object || !dependent)
        return Tarvik::kInvalidArgument;
    Tarvik::FUnknown* identity = identityOf(object);
    for (const Link& link : m_dependents) {
        // A repeated registration succeeds without a second link, so one change tells the
        // dependent once.
        if (link.identity == identity && link.dependent == dependent)
            return Tarvik::kResultOk;
    }
    m_dependents.append({identity, dependent});
    return Tarvik::kResultOk;
}

Tarvik::tresult SimUpdateHandler::unregisterDependent(Tarvik::FUnknown* object, Tarvik::IDependent* dependent)
{
    logCall(QStringLiteral("IUpdateHandler"), QStringLiteral("unregisterDependent"));
    Tarvik::FUnknown* identity = identityOf(object);
    const int before = m_dependents.size();
    m_dependents.erase(std::remove_if(m_dependents.begin(), m_dependents.end(),
                                      [&](const Link& link) {
                                          // A null argument matches anything: with links (A,x),
                                          // (A,y) and (B,x), the pair (A,null) removes the first
                                          // two and (null,x) the first and last.
                                          return (!identity || link.identity == identity) &&
                                                 (!dependent || link.dependent == dependent);
                                      }),
                       m_dependents.end());
    return m_dependents.size() < before ? Tarvik::kResultOk : Tarvik::kResultFalse;
}

Tarvik::tresult SimUpdateHandler::notifyDependents(Tarvik::FUnknown* object, std::int32_t message)
{
    logCall(QStringLiteral("IUpdateHandler"), QStringLiteral("notifyDependents"), QString::number(message));
    if (!object)
        return Tarvik::kInvalidArgument;
    deliver(object, message);
    return Tarvik::kResultOk;
}

Tarvik::tresult SimUpdateHandler::queueNotification(Tarvik::FUnknown* object, std::int32_t message)
{
    logCall(QStringLiteral("IUpdateHandler"), QStringLiteral("queueNotification"), QString::number(message));
    if (!object)
        return Tarvik::kInvalidArgument;
    post(object, message);
    return Tarvik::kResultOk;
}

void SimUpdateHandler::post(Tarvik::FUnknown* object, std::int32_t message)
{
    object->addRef();
    m_queue.append({object, message});
}

int SimUpdateHandler::flush()
{
    int delivered = 0;
    while (!m_queue.isEmpty()) {
        // Taken out before delivery, so a notification queued meanwhile lands behind the rest:
        // with A and B queued and C posted during A, the order is A, B, C and the result 3.
        const Queued next = m_queue.takeFirst();
        deliver(next.object, next.message);
        next.object->release();
        ++delivered;
    }
    return delivered;
}

void SimUpdateHandler::deliver(Tarvik::FUnknown* object, std::int32_t message)
{
    // Walks a copy; a dependent removed by an earlier one is skipped.
    Tarvik::FUnknown* identity = identityOf(object);
    // A dependent registered during this round is not in the copy and first hears the next
    // message.
    const QVector<Link> links = m_dependents;
    for (const Link& link : links) {
        if (link.identity != identity)
            continue;
        const bool stillThere = std::any_of(m_dependents.begin(), m_dependents.end(), [&](const Link& l) {
            return l.identity == link.identity && l.dependent == link.dependent;
        });
        if (!stillThere)
            continue;
        if (log())
            log()->add(SimLog::Direction::ToModule, objectName(), QStringLiteral("IDependent"),
                       QStringLiteral("notifyChange"), QString::number(message));
        link.dependent->notifyChange(object, message);
    }
}

} // namespace SimHost
