/*
 * Gives simulated host objects their reference count, interface lookup, call log and live count.
 * An object starts with one reference that belongs to its creator, lists its interfaces through
 * answer(), and deletes itself when unref() takes the last reference. The live count and the table
 * of readable id names are shared by the whole process, the table behind a mutex.
 */
#include "simhost/simobject.h"

#include "simhost/simlog.h"

#include <QHash>
#include <QMutex>

#include <algorithm>

namespace SimHost {

namespace {

std::atomic<int> s_live{0};

// Lock and table are built on first use, so an id can be named even during static initialization.
QMutex& namesLock()
{
    static QMutex lock;
    return lock;
}

QHash<QByteArray, QString>& idNames()
{
    static QHash<QByteArray, QString> names;
    return names;
}

QByteArray keyOf(const Tarvik::TUID& iid)
{
    return QByteArray(reinterpret_cast<const char*>(iid.bytes), sizeof iid.bytes);
}

} // namespace

SimObject::SimObject(SimLog* log, const QString& name)
    : m_log(log), m_name(name)
{
    ++s_live;
}

SimObject::~SimObject()
{
    --s_live;
}

int SimObject::liveCount()
{
    return s_live.load();
}

QString SimObject::idName(const Tarvik::TUID& iid)
{
    {
        QMutexLocker locker(&namesLock());
        const auto found = idNames().constFind(keyOf(iid));
        if (found != idNames().constEnd())
            return found.value();
    }
    // Reads the first four bytes with the lowest first: 78 56 34 12 becomes "12345678", and small
    // values are padded to eight digits.
    std::uint32_t first = 0;
    for (int i = 3; i >= 0; --i)
        first = (first << 8) | iid.bytes[i];
    return QString::number(first, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

void SimObject::nameId(const Tarvik::TUID& iid, const QString& name)
{
    QMutexLocker locker(&namesLock());
    idNames().insert(keyOf(iid), name);
}

void SimObject::answer(const Tarvik::TUID& iid, void* interface)
{
    m_answers.append({iid, interface});
}

// Removes every entry of the id. If the first entry goes, the next one answers FUnknown from then
// on.
void SimObject::withdraw(const Tarvik::TUID& iid)
{
    m_answers.erase(std::remove_if(m_answers.begin(), m_answers.end(),
                                   [&](const Answer& a) { return a.iid == iid; }),
                    m_answers.end());
}

Tarvik::tresult SimObject::query(const Tarvik::TUID& iid, void** obj)
{
    logCall(QStringLiteral("FUnknown"), QStringLiteral("queryInterface"), idName(iid));
    if (!obj)
        return Tarvik::kInvalidArgument;
    void* found = nullptr;
    if (iid == Tarvik::FUnknown::iid && !m_answers.isEmpty())
        found = m_answers.first().interface;
    // The first matching entry wins, since later ones are skipped once found is set.
    for (const Answer& a : m_answers) {
        if (!found && a.iid.low() == iid.low() && a.iid.high() == iid.high())
            found = a.interface;
    }
    *obj = found;
    if (!found)
        return Tarvik::kNoInterface;
    ref();
    return Tarvik::kResultOk;
}

std::int32_t SimObject::ref()
{
    return ++m_count;
}

std::int32_t SimObject::unref()
{
    // The count is kept in a local because no member may be read after the delete.
    const std::int32_t left = --m_count;
    if (left == 0)
        delete this;
    return left;
}

Tarvik::tresult SimObject::writeText(const QString& text, char16_t* buffer, std::int32_t capacity)
{
    // Capacity includes the terminator: a text of 4 units needs 5.
    if (!buffer || capacity <= text.size())
        return Tarvik::kInvalidArgument;
    std::copy(text.utf16(), text.utf16() + text.size(), buffer);
    buffer[text.size()] = 0;
    return Tarvik::kResultOk;
}

void SimObject::logCall(const QString& interfaceName, const QString& operation,
                        const QString& arguments) const
{
    if (m_log)
        m_log->add(SimLog::Direction::ToHost, m_name, interfaceName, operation, arguments);
}

Tarvik::tresult SimObject::reservedSlot(const QString& interfaceName, int slot) const
{
    logCall(interfaceName, QStringLiteral("reserved%1").arg(slot));
    return Tarvik::kNotImplemented;
}

} // namespace SimHost
