#pragma once

#include <QValidator>

// Repairs typed text and never rejects it: removes forbidden characters,
// optionally lower-cases, cuts to a maximum length.
class ZuNetValidator : public QValidator
{
    Q_OBJECT

public:
    // The characters that no request payload or remote name may hold.
    static const char kDefaultForbidden[];

    explicit ZuNetValidator(QObject* parent = nullptr);

    // Changes the text in place; always Acceptable, the cursor is left alone.
    State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;

    virtual void setLowerCase(bool on);
    virtual void setReencode(bool on);
    virtual void setForbiddenCharacters(const QString& characters);
    // Appended as they are; duplicates allowed.
    virtual void addForbiddenCharacters(const QString& characters);
    virtual QString forbiddenCharacters() const;
    // 0 for no maximum.
    virtual void setMaxLength(int length);
    virtual int maxLength() const;

private:
    QString m_forbidden;
    int m_maxLength = 0;
    bool m_lowerCase = false;
    bool m_reencode = false;
};
