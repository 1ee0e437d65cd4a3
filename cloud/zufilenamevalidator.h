#pragma once

#include "cloud/zunetvalidator.h"

// A validator for file names: the name part made safe for file systems,
// then the usual repair, with no forbidden characters of its own.
class ZuFileNameValidator : public ZuNetValidator
{
    Q_OBJECT

public:
    explicit ZuFileNameValidator(QObject* parent = nullptr);

    State validate(QString& text, int& position) const override;
};
