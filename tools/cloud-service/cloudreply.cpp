/*
 * Assembles the bytes of a reply in memory. The setters record a session text and an outcome, and
 * toXml() builds the frame from the inside out, so their order is free and the last outcome set
 * wins. Raw text has to pass through element() or escape(), because wrap() takes its inner bytes
 * as finished XML and copies them as they are.
 */
#include "cloudreply.h"

#include <QVector>

namespace {

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr char kServiceTag[] = "cova";

// Characters XML 1.0 cannot carry at all, not even as references.
bool allowedInXml(uint c)
{
    if (c == 0x9 || c == 0xA || c == 0xD)
        return true;
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
        return false;
    // toUcs4() has already joined valid surrogate pairs, so a code in this range is a lone half.
    return !(c >= 0xD800 && c <= 0xDFFF);
}

} // namespace

CloudReply::CloudReply(const QString& tag)
    : m_tag(tag)
{
}

void CloudReply::setSession(qint64 id)
{
    m_session = QString::number(id);
}

void CloudReply::setSessionText(const QString& text)
{
    m_session = text;
}

void CloudReply::setSuccess(const QByteArray& innerXml)
{
    m_outcome = Outcome::Success;
    m_success = innerXml;
}

void CloudReply::setError(const QString& text)
{
    m_outcome = Outcome::Error;
    m_error = text;
}

void CloudReply::setNeither()
{
    m_outcome = Outcome::Neither;
}

QByteArray CloudReply::toXml() const
{
    QByteArray inner;
    switch (m_outcome) {
    case Outcome::Success:
        inner = wrap("success", m_success);
        break;
    case Outcome::Error:
        inner = element("error", m_error);
        break;
    case Outcome::Neither:
        break;
    }
    const QByteArray tag = m_tag.toUtf8();
    QByteArray frame;
    // The test is for null, not empty: an empty but non-null text still writes an empty element.
    if (!m_session.isNull())
        frame += element("sessionid", m_session);
    frame += '<' + tag + '>' + inner + "</" + tag + '>';
    return kDeclaration + wrap("xml", wrap(kServiceTag, frame));
}

QByteArray CloudReply::frameError(const QString& text)
{
    // The literal 0 selects the integer overload of element(), so the session reads 0.
    return kDeclaration + wrap("xml", wrap(kServiceTag, element("sessionid", 0) + element("error", text)));
}

QByteArray CloudReply::escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    // Whole code points, so a character beyond U+FFFF is judged once and not as two surrogates.
    const QVector<uint> codes = text.toUcs4();
    for (const uint c : codes) {
        switch (c) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '%': out += QLatin1String("&#37;"); break;
        default:
            // A character XML cannot carry is dropped without a substitute.
            if (allowedInXml(c))
                out += QString::fromUcs4(&c, 1);
            break;
        }
    }
    return out.toUtf8();
}

QByteArray CloudReply::element(const char* name, const QString& text)
{
    return wrap(name, escape(text));
}

QByteArray CloudReply::element(const char* name, qint64 value)
{
    return wrap(name, QByteArray::number(value));
}

QByteArray CloudReply::wrap(const char* name, const QByteArray& innerXml)
{
    return QByteArray("<") + name + '>' + innerXml + "</" + name + '>';
}
