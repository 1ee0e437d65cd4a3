/*
 * Does one round of a Qt event loop's work by hand, on request.
 */
#include "framework/zupluginapplicationidleclient.h"

#include <QCoreApplication>
#include <qpa/qwindowsysteminterface.h>

void ZuPluginApplicationIdleClient::idle()
{
    if (!QCoreApplication::instance())
        return;
    // A null receiver and type 0 select every receiver and event type.
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::ProcessEventsFlags());
}
