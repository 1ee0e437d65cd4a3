#pragma once

#include <functional>

class QNetworkReply;

// Runs an event loop on the calling thread until the reply has finished or
// stillWaiting answers false; stillWaiting is asked at least every checkMs.
// True when the reply finished.
bool waitForReplyEnd(QNetworkReply* reply, int checkMs, const std::function<bool()>& stillWaiting);
