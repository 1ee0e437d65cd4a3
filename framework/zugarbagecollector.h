#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QTimer;

// Deletes the objects handed to it when its timer fires and when it is
// destroyed. The timer is the owner's to start.
class ZuGarbageCollector : public QObject
{
    Q_OBJECT
public:
    ZuGarbageCollector();
    ~ZuGarbageCollector() override;

    // Takes an object to delete later; an object deleted elsewhere meanwhile is skipped.
    void collect(QObject* object);
    // Objects waiting to be deleted.
    int pendingCount() const;

public slots:
    // Deletes every listed object.
    void timerShot();

private:
    QList<QPointer<QObject>> m_objects;
    QTimer* m_timer = nullptr;
};
