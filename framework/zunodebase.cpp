/*
 * Stores the plain properties of a node and hands out ids from one process-wide counter. The
 * constructor takes the current value and then steps the counter; an id from elsewhere is set with
 * setNodeId and passed to advanceNextNodeIdPast, which keeps later ids above it. The counter has
 * no lock, so nodes must be created on one thread.
 */
#include "framework/zunodebase.h"

#include <limits>

namespace {
// Plain counter of the GUI thread, 1 when the library loads.
int s_nextNodeId = 1;
constexpr int kMaxNodeId = std::numeric_limits<int>::max();
}

ZuNodeBase::ZuNodeBase()
    : m_version(QStringLiteral("0.1.0")), m_nodeId(s_nextNodeId)
{
    // Stays at the largest id rather than overflowing.
    if (s_nextNodeId < kMaxNodeId)
        ++s_nextNodeId;
}

ZuNodeBase::~ZuNodeBase() = default;

int ZuNodeBase::nodeId() const { return m_nodeId; }
void ZuNodeBase::setVersion(const QString& version) { m_version = version; }
QString ZuNodeBase::version() const { return m_version; }
void ZuNodeBase::setName(const QString& name) { m_nodeName = name; }
QString ZuNodeBase::nodeName() const { return m_nodeName; }
void ZuNodeBase::setOwner(const QString& owner) { m_owner = owner; }
QString ZuNodeBase::owner() const { return m_owner; }
void ZuNodeBase::setIndex(int index) { m_index = index; }
int ZuNodeBase::index() const { return m_index; }
bool ZuNodeBase::selected() const { return m_selected; }
void ZuNodeBase::setSelected(bool selected) { m_selected = selected; }
void ZuNodeBase::setOwnerId(quint64 ownerId) { m_ownerId = ownerId; }
quint64 ZuNodeBase::ownerId() const { return m_ownerId; }

QDomDocument ZuNodeBase::createDocument(const QString&)
{
    return QDomDocument();
}

QDomDocument ZuNodeBase::document()
{
    return QDomDocument();
}

int ZuNodeBase::nextNodeId()
{
    return s_nextNodeId;
}

void ZuNodeBase::setNextNodeId(int id)
{
    s_nextNodeId = id;
}

void ZuNodeBase::advanceNextNodeIdPast(int id)
{
    // With the counter at 5, id 9 moves it to 10 and id 3 changes nothing. Id 5 counts as met too,
    // hence the equality.
    if (id >= s_nextNodeId)
        s_nextNodeId = id < kMaxNodeId ? id + 1 : kMaxNodeId;
}

void ZuNodeBase::setNodeId(int id)
{
    m_nodeId = id;
}
