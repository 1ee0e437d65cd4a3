#pragma once

#include "framework/sdkbase/funknown.h"

#include <QString>
#include <QVector>

#include <atomic>

namespace SimHost {

class SimLog;

// Counting and queries of every simulated host object. A derived class
// inherits SimObject and its SDK interfaces, forwards the three FUnknown
// operations to query, ref and unref, and lists its interfaces with answer;
// the first entry also answers FUnknown, so that pointer is the identity.
class SimObject
{
public:
    SimObject(SimLog* log, const QString& name);
    virtual ~SimObject();

    SimObject(const SimObject&) = delete;
    SimObject& operator=(const SimObject&) = delete;

    QString objectName() const { return m_name; }
    std::int32_t referenceCount() const { return m_count.load(); }

    // Simulated objects alive in the process.
    static int liveCount();

    // A readable name of an id: the one given to nameId, or its first word.
    static QString idName(const Tarvik::TUID& iid);
    static void nameId(const Tarvik::TUID& iid, const QString& name);

    // The object stops answering the interface (a host without it).
    void withdraw(const Tarvik::TUID& iid);

protected:
    // Adds an interface the object answers.
    void answer(const Tarvik::TUID& iid, void* interface);

    Tarvik::tresult query(const Tarvik::TUID& iid, void** obj);
    std::int32_t ref();
    std::int32_t unref();

    // Host text into a caller's buffer: the text and its terminator, or
    // kInvalidArgument and nothing written when it does not fit.
    static Tarvik::tresult writeText(const QString& text, char16_t* buffer, std::int32_t capacity);

    // A call of the module into a reserved slot: logged, not implemented.
    Tarvik::tresult reservedSlot(const QString& interfaceName, int slot) const;

    // A call of the module into this object.
    void logCall(const QString& interfaceName, const QString& operation,
                 const QString& arguments = QString()) const;
    SimLog* log() const { return m_log; }

private:
    struct Answer
    {
        Tarvik::TUID iid;
        void* interface;
    };

    SimLog* m_log;
    QString m_name;
    std::atomic<std::int32_t> m_count{1};
    QVector<Answer> m_answers;
};

} // namespace SimHost
