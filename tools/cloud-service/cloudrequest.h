#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// One request as a handler sees it: the values of its payload in
// placeholder order, the logged-in user and any multipart content.
struct CloudRequest
{
    // A whole number of at most 19 digits with an optional minus sign.
    static bool decimal(const QString& text, qint64* value);

    int code = -1;
    QString tag;
    QStringList values;
    // The session id the envelope names, live or not (0 for none).
    qint64 namedSessionId = 0;
    // That id when it names a live session, else 0.
    qint64 sessionId = 0;
    qint64 userId = 0;
    QByteArray content;
    // The address the request came from.
    QString remoteAddress;
};

// What a handler answers.
struct CloudOutcome
{
    // Which "sessionid" the reply carries: the request's own live session
    // (left out without one), a given value, or none at all.
    enum class SessionReply { Request, Value, Omit };

    static CloudOutcome success(const QByteArray& innerXml = QByteArray())
    {
        CloudOutcome outcome;
        outcome.ok = true;
        outcome.successXml = innerXml;
        return outcome;
    }
    static CloudOutcome failure(const QString& errorText)
    {
        CloudOutcome outcome;
        outcome.error = errorText;
        return outcome;
    }
    static CloudOutcome failure(const char* errorText) { return failure(QString::fromLatin1(errorText)); }
    CloudOutcome& withSession(qint64 id)
    {
        sessionReply = SessionReply::Value;
        sessionValue = id;
        return *this;
    }

    bool ok = false;
    QByteArray successXml;
    QString error;
    SessionReply sessionReply = SessionReply::Request;
    qint64 sessionValue = 0;
};

// A request code's handler and whether it needs a live session.
struct CloudHandler
{
    CloudHandler() = default;
    CloudHandler(bool needsSession, std::function<CloudOutcome(const CloudRequest&)> run)
        : needsSession(needsSession)
        , run(std::move(run))
    {
    }

    bool needsSession = true;
    std::function<CloudOutcome(const CloudRequest&)> run;
    // The payload's elements of a second form the handler takes beside the
    // request table's, in order; none when the table's form is the only one.
    QStringList otherFields;
};
