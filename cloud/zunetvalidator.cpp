/*
 * Repairs text in one pass: filter, optional lower-casing, optional re-decoding, then the length
 * cut. The setters only store settings, so a change takes effect at the next validate and doesn't
 * touch text already passed through.
 */
#include "cloud/zunetvalidator.h"

const char ZuNetValidator::kDefaultForbidden[] = "\\$&#><?!/;%@~|\"'{}[]+=*";

ZuNetValidator::ZuNetValidator(QObject* parent)
    : QValidator(parent)
    , m_forbidden(QLatin1String(kDefaultForbidden))
{
}

QValidator::State ZuNetValidator::validate(QString& text, int& position) const
{
    Q_UNUSED(position);
    // Iterates over a copy because remove changes text during the loop. Each remove drops every
    // occurrence at once, so a repeated character finds nothing left.
    const QString original = text;
    for (const QChar c : original) {
        if (m_forbidden.contains(c))
            text.remove(c);
    }
    if (m_lowerCase)
        text = text.toLower();
    // Reads the Latin-1 bytes as UTF-8: "Ã©" (bytes C3 A9) becomes "é".
    if (m_reencode)
        text = QString::fromUtf8(text.toLatin1());
    // Cut last, since the steps above can change the length.
    if (m_maxLength > 0)
        text.truncate(m_maxLength);
    return Acceptable;
}

void ZuNetValidator::fixup(QString& text) const
{
    Q_UNUSED(text);
}

void ZuNetValidator::setLowerCase(bool on)
{
    m_lowerCase = on;
}

void ZuNetValidator::setReencode(bool on)
{
    m_reencode = on;
}

void ZuNetValidator::setForbiddenCharacters(const QString& characters)
{
    m_forbidden = characters;
}

void ZuNetValidator::addForbiddenCharacters(const QString& characters)
{
    m_forbidden += characters;
}

QString ZuNetValidator::forbiddenCharacters() const
{
    return m_forbidden;
}

void ZuNetValidator::setMaxLength(int length)
{
    m_maxLength = length;
}

int ZuNetValidator::maxLength() const
{
    return m_maxLength;
}
