/*
 * Runs cleanFileName() before the base class validates, so the returned state describes the
 * cleaned text, which also replaces the caller's.
 */
#include "cloud/zufilenamevalidator.h"

#include "framework/zuutilities.h"

ZuFileNameValidator::ZuFileNameValidator(QObject* parent)
    : ZuNetValidator(parent)
{
    setForbiddenCharacters(QString());
}

QValidator::State ZuFileNameValidator::validate(QString& text, int& position) const
{
    text = cleanFileName(text);
    return ZuNetValidator::validate(text, position);
}
