#pragma once

#include <QByteArray>
#include <QString>

// The reply frame "<xml><cova><sessionid>…</sessionid><tag>…</tag></cova></xml>"
// whose tag element holds "success" or "error". Every text is escaped: the
// client reads XML and also turns each "%2B" of the body into "+", so a "%"
// travels as a character reference.
class CloudReply
{
public:
    enum class Outcome { Success, Error, Neither };

    explicit CloudReply(const QString& tag);

    // The "sessionid" text; a null text leaves the element out.
    void setSession(qint64 id);
    void setSessionText(const QString& text);
    // The tag element holds "success" with this inner XML.
    void setSuccess(const QByteArray& innerXml);
    // The tag element holds "error" with this text.
    void setError(const QString& text);
    // The tag element holds neither.
    void setNeither();

    QByteArray toXml() const;

    // A frame without tag element that holds one "error" (for requests that
    // cannot be read far enough to know their tag).
    static QByteArray frameError(const QString& text);

    // Text escaped for element content.
    static QByteArray escape(const QString& text);
    // "<name>escaped text</name>".
    static QByteArray element(const char* name, const QString& text);
    static QByteArray element(const char* name, qint64 value);
    // "<name>inner</name>" around XML built by the helpers above.
    static QByteArray wrap(const char* name, const QByteArray& innerXml);

private:
    QString m_tag;
    QString m_session;
    Outcome m_outcome = Outcome::Neither;
    QByteArray m_success;
    QString m_error;
};
