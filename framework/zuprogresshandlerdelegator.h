#pragma once

#include <QList>
#include <QObject>
#include <atomic>
#include <mutex>

class ZuProgressEvent;
class ZuProgressHandler;

// Qt companion of a progress handler: queues reports from any thread and
// delivers them in order, through a queued connection, on its own thread.
// Once the handler answers a report with cancel, every later report is
// answered with cancel at once and nothing more is delivered.
class ZuProgressHandlerDelegator : public QObject
{
    Q_OBJECT
public:
    // The handler is not owned.
    explicit ZuProgressHandlerDelegator(ZuProgressHandler* handler);
    ~ZuProgressHandlerDelegator() override;

    // Queues a report; answers whether the operation was cancelled. Any thread.
    bool postProgress(double fraction, const QString& text);

    // Whether a report was answered with cancel.
    bool isCancelled() const;
    // Reports queued and not delivered yet.
    int pendingCount() const;
    // Reports queued so far, delivered or not: the number of the latest.
    quint64 reportCount() const;

signals:
    void signalProgress();

public slots:
    // Delivers every queued report to the handler.
    void doProgressEvent();

private:
    ZuProgressEvent* takeFirst();

    // Guards m_queue only and is never held while delivering. A standard mutex,
    // so thread checkers see it.
    mutable std::mutex m_queueMutex;
    QList<ZuProgressEvent*> m_queue;
    // Numbers the reports in queue order; counted under m_queueMutex.
    std::atomic<quint64> m_reportCount{0};
    ZuProgressHandler* m_handler = nullptr;
    std::atomic<bool> m_cancelled{false};
    bool m_delivering = false; // own thread only
};
