#include "framework/zuprogressevent.h"

ZuProgressEvent::ZuProgressEvent(ZuProgressHandler* handler, qint64 position, const QString& text)
    : ZuProgressEvent(handler, position, kTotal, text)
{
}

ZuProgressEvent::ZuProgressEvent(ZuProgressHandler* handler, qint64 position, qint64 total, const QString& text)
    : QEvent(static_cast<QEvent::Type>(kEventType))
    , m_text(text)
    , m_total(total)
    , m_position(position)
    , m_handler(handler)
{
    // Keeps other users of the registry off the type; the answer is not needed.
    QEvent::registerEventType(kEventType);
}
