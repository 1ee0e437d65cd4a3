/*
 * Reads a reply's body as XML and picks elements out of it by path. Each accessor parses the body
 * afresh through document(). A missing step, or a body that does not parse, gives a null element
 * that passes down the chain, so callers get empty text or false.
 */
#include "cloudtestreply.h"

namespace {

QDomElement child(const QDomElement& parent, const QString& name)
{
    return parent.isNull() ? QDomElement() : parent.firstChildElement(name);
}

QDomElement cova(const QDomDocument& document)
{
    return document.firstChildElement(QStringLiteral("xml")).firstChildElement(QStringLiteral("cova"));
}

} // namespace

QDomDocument CloudTestReply::document() const
{
    QByteArray text = body;
    // Works on a copy: "a%2Bb" is parsed as "a+b" while body keeps the bytes as received.
    text.replace("%2B", "+");
    QDomDocument document;
    if (!document.setContent(text))
        return QDomDocument();
    return document;
}

bool CloudTestReply::hasSessionId() const
{
    return !child(cova(document()), QStringLiteral("sessionid")).isNull();
}

QString CloudTestReply::sessionId() const
{
    return child(cova(document()), QStringLiteral("sessionid")).text();
}

QDomElement CloudTestReply::tagElement(const QString& tag) const
{
    return child(cova(document()), tag);
}

QString CloudTestReply::successValue(const QString& tag, const QString& name) const
{
    return child(child(tagElement(tag), QStringLiteral("success")), name).text();
}

bool CloudTestReply::isSuccess(const QString& tag) const
{
    return !child(tagElement(tag), QStringLiteral("success")).isNull();
}

QString CloudTestReply::errorText(const QString& tag) const
{
    return child(tagElement(tag), QStringLiteral("error")).text();
}
