#include "framework/zuprogresshandlerdelegator.h"

#include "framework/zuprogressevent.h"
#include "framework/zuprogresshandler.h"

#include <QPointer>
#include <cmath>

namespace {

// The fraction in events of the total, truncated toward zero; a fraction that
// is not a number counts as 0, one out of range as the nearest end.
qint64 positionOf(double fraction)
{
    const double scaled = std::trunc(fraction * ZuProgressEvent::kTotal);
    if (std::isnan(scaled))
        return 0;
    constexpr double kLimit = 9.0e18; // inside the 64-bit range
    if (scaled >= kLimit)
        return static_cast<qint64>(kLimit);
    if (scaled <= -kLimit)
        return -static_cast<qint64>(kLimit);
    return static_cast<qint64>(scaled);
}

} // namespace

ZuProgressHandlerDelegator::ZuProgressHandlerDelegator(ZuProgressHandler* handler)
    : m_handler(handler)
{
    connect(this, SIGNAL(signalProgress()), this, SLOT(doProgressEvent()), Qt::QueuedConnection);
}

ZuProgressHandlerDelegator::~ZuProgressHandlerDelegator()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    qDeleteAll(m_queue);
    m_queue.clear();
}

bool ZuProgressHandlerDelegator::postProgress(double fraction, const QString& text)
{
    if (m_cancelled.load())
        return true;
    auto* event = new ZuProgressEvent(m_handler, positionOf(fraction), text);
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        event->setSequence(++m_reportCount);
        m_queue.append(event);
    }
    emit signalProgress();
    return m_cancelled.load();
}

bool ZuProgressHandlerDelegator::isCancelled() const
{
    return m_cancelled.load();
}

int ZuProgressHandlerDelegator::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

void ZuProgressHandlerDelegator::doProgressEvent()
{
    // The handler processes events while it handles a report; a delivery call
    // arriving then leaves the queue to the outer loop, keeping the order.
    if (m_delivering)
        return;
    m_delivering = true;
    // Events processed inside the handler may delete it, and this with it.
    const QPointer<ZuProgressHandlerDelegator> self(this);
    while (ZuProgressEvent* event = takeFirst()) {
        if (m_cancelled.load()) {
            delete event;
            continue;
        }
        const bool cancel = m_handler->handleProgressEvent(event);
        if (!self)
            return;
        if (cancel)
            m_cancelled.store(true);
    }
    m_delivering = false;
}

quint64 ZuProgressHandlerDelegator::reportCount() const
{
    return m_reportCount.load();
}

ZuProgressEvent* ZuProgressHandlerDelegator::takeFirst()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.isEmpty() ? nullptr : m_queue.takeFirst();
}
