#include "framework/zuprogressevent.h"

ZuProgressEvent::ZuProgressEvent(ZuProgressHandler* handler, qint64 position, const QString& text)
    : QEvent(static_cast<QEvent::Type>(kEventType))
    , m_text(text)
    , m_position(position)
    , m_handler(handler)
{
    // Keeps other users of the registry off the type; the answer is not needed.
    QEvent::registerEventType(kEventType);
}
