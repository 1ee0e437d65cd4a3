#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QUrl>

// The request protocol of the cloud client as pure functions of text: the
// payload filler, the envelope, the form body, the request address and the
// check of a reply. The wire is the client's business.
class ZuCloudProtocol
{
public:
    // What the check of one reply found.
    struct ReplyCheck
    {
        // The reply element named like the request tag; null on failure.
        QDomElement element;
        QDomElement success;
        QDomElement error;
        // The user message (empty for none) and its type (0 attention, 1 status).
        QString message;
        int messageType = 1;
        // Status text for the progress handler (empty for none).
        QString status;
        bool countsError = false;
        bool resetsErrors = false;
    };

    // The tags of the requests that run without a session.
    static const char kLoginTag[];
    static const char kRegisterTag[];
    // Longest text of the service that reaches a user message.
    static constexpr int kMaxServerTextChars = 400;

    // Fills %1, %2, ... of the template in one pass; "<", ">" and "&" are
    // removed from each value, and a "%n" inside a value stays text.
    static QString fillTemplate(const QString& payloadTemplate, const QStringList& values);
    // A value as the filler sends it, and so as the service keeps it.
    static QString storedText(const QString& value);
    // The envelope of a request; "+" and "&" of the payload go as "%2B".
    static QString envelope(qint64 sessionId, const QString& tag, const QString& payload);
    // The URL-encoded form with the one item "cova".
    static QByteArray formBody(const QString& envelope);
    // Base address, optional service path and tag joined by single "/".
    static QUrl requestUrl(const QString& baseAddress, const QString& servicePath, const QString& tag,
                           int port);

    // Checks a finished reply: its raw bytes, whether the transport ended
    // without error and its error text. transferNamed: an upload or
    // download name is set; pollRunning silences network errors.
    static ReplyCheck checkReply(const QByteArray& bytes, bool networkOk, const QString& networkError,
                                 const QString& serviceTag, const QString& requestTag, bool pollRunning,
                                 bool transferNamed);

    // A named transfer's progress or status text: the label ("Uploading ",
    // "Upload ") and, after one blank, the rest ("take.wav finished
    // successfully."). The label's own trailing blank does not double it.
    static QString transferText(const QString& label, const QString& rest);
    // A text of the service cut to kMaxServerTextChars.
    static QString capServerText(const QString& text);
    // Decimal number of a child element's text: -1 when missing or empty,
    // 0 when not a number.
    static qint64 numberOf(const QDomElement& parent, const QString& childName);
};
