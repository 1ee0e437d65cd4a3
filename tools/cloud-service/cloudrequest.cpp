/*
 * Parses decimal text in two steps, a check of its form and then a conversion that detects
 * overflow.
 */
#include "cloudrequest.h"

#include <QRegularExpression>

bool CloudRequest::decimal(const QString& text, qint64* value)
{
    static const QRegularExpression form(QStringLiteral("^-?[0-9]{1,19}$"));
    if (!form.match(text).hasMatch())
        return false;
    bool ok = false;
    *value = text.toLongLong(&ok);
    // Nineteen digits can still exceed 9223372036854775807, and then the conversion fails.
    return ok;
}
