/*
 * Holds objects in a list without duplicates and deletes them in one pass, from the timer's slot
 * or from the destructor.
 */
#include "framework/zugarbagecollector.h"

#include <QTimer>

ZuGarbageCollector::ZuGarbageCollector()
    : m_timer(new QTimer)
{
}

ZuGarbageCollector::~ZuGarbageCollector()
{
    m_timer->stop();
    timerShot();
    delete m_timer;
}

void ZuGarbageCollector::collect(QObject* object)
{
    if (object && !m_objects.contains(object))
        m_objects.append(object);
}

int ZuGarbageCollector::pendingCount() const
{
    return m_objects.size();
}

void ZuGarbageCollector::timerShot()
{
    // A copy: deleting one object may hand further objects to the collector.
    const QList<QPointer<QObject>> objects = m_objects;
    for (const QPointer<QObject>& object : objects) {
        // Unlisted before the delete, so code run by the object's destructor no longer finds it
        // pending. An object that an earlier delete took along reads as null here.
        m_objects.removeOne(object);
        delete object.data();
    }
}
