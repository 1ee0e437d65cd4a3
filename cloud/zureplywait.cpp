/*
 * Blocks the caller in a local event loop that a timer tick or the reply's finished signal ends,
 * then looks again.
 */
#include "cloud/zureplywait.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

bool waitForReplyEnd(QNetworkReply* reply, int checkMs, const std::function<bool()>& stillWaiting)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(checkMs);
    QObject::connect(&check, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    check.start();
    for (;;) {
        // Tested before exec, because an already finished reply won't signal again.
        if (reply->isFinished())
            return true;
        if (!stillWaiting())
            return false;
        loop.exec();
    }
}
