#pragma once

#include "cloudloginthrottle.h"
#include "cloudrequest.h"

#include <QHash>
#include <QStringList>
#include <functional>

class CloudStore;

// Handlers of the session and account requests: location, log-in, log-out,
// registration and account deletion, the notification poll, public flag,
// profile text, storage service, token and text pair, traffic, quota and
// whether a project still exists.
class CloudAccountHandlers
{
public:
    // keepMessages: messages wait for their receiver's acknowledgement (see
    // CloudServiceConfig::keepMessages); the clock and the table's size are
    // the log-in throttle's.
    CloudAccountHandlers(CloudStore& store, const QStringList& storageNames, bool keepMessages,
                         std::function<qint64()> throttleClockMs, int throttleKeys);

    // What a registration accepts as a name and as an e-mail address.
    static bool isValidName(const QString& name);
    static bool isValidEmail(const QString& email);
    // The account kind of a new registration.
    static QString newAccountKind();

    // The guard against guessed passwords.
    CloudLoginThrottle& loginThrottle();

    // Adds the handlers to the service's table by request code.
    void install(QHash<int, CloudHandler>& handlers);

private:
    CloudOutcome location(const CloudRequest& request);
    CloudOutcome logout(const CloudRequest& request);
    CloudOutcome poll(const CloudRequest& request);
    CloudOutcome setPublic(const CloudRequest& request);
    CloudOutcome traffic(const CloudRequest& request);
    CloudOutcome vendor(const CloudRequest& request);
    CloudOutcome setVendor(const CloudRequest& request);
    CloudOutcome token(const CloudRequest& request);
    CloudOutcome textPair(const CloudRequest& request);
    CloudOutcome registerUser(const CloudRequest& request);
    CloudOutcome unregister(const CloudRequest& request);
    CloudOutcome login(const CloudRequest& request);
    CloudOutcome setMeta(const CloudRequest& request);
    CloudOutcome meta(const CloudRequest& request);
    CloudOutcome quota(const CloudRequest& request);
    CloudOutcome projectExists(const CloudRequest& request);

    // The user a request names, with 0 standing for the caller.
    static qint64 namedUser(const CloudRequest& request, const QString& value);
    // Whether the caller may see the traffic and quota of the user.
    bool sharesQuota(const CloudRequest& request, qint64 userId);

    CloudStore& m_store;
    QStringList m_storageNames;
    bool m_keepMessages = true;
    CloudLoginThrottle m_throttle;
};
