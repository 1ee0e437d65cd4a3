#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QNetworkReply>
#include <QSslError>
#include <QString>

// What came back for one exchange.
struct CloudTestReply
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    QList<QSslError> sslErrors;
    int status = 0;
    QByteArray body;
    bool timedOut = false;

    // The body read as the client reads it ("%2B" back to "+"); null when it
    // does not parse.
    QDomDocument document() const;
    // xml > cova > sessionid; hasSessionId is false when it is missing.
    bool hasSessionId() const;
    QString sessionId() const;
    // xml > cova > tag.
    QDomElement tagElement(const QString& tag) const;
    // Text of tag > success > child, or of tag > error.
    QString successValue(const QString& tag, const QString& child) const;
    bool isSuccess(const QString& tag) const;
    QString errorText(const QString& tag) const;
};
