#pragma once

#include <QCoreApplication>
#include <QString>

class QSize;
class QWidget;
class ZuMediaProjectClient;
class ZuQLineEdit;

// What the two account-creation pages share: the create check, the
// repetition boxes and the registration through the client.
class CovaRegistration
{
    Q_DECLARE_TR_FUNCTIONS(CovaRegistration)

public:
    static constexpr int kMinimumLength = 3;
    static constexpr int kMinimumEmailLength = 4;

    // An entry field of the account pages: dark, 16-pixel "PT sans", at
    // most 40 characters, with the placeholder.
    static ZuQLineEdit* createField(QWidget* parent, const QString& placeholder, const QSize& size);
    // Name and password of at least 3 characters, matching repetitions and
    // an e-mail address of more than 3 characters with "@".
    static bool canCreate(const QString& name, const QString& password, const QString& repassword,
                          const QString& email, const QString& reemail);
    // Shows the information box for the first repetition that differs;
    // true when both match.
    static bool checkRepetitions(QWidget* parent, const QString& title, const QString& password,
                                 const QString& repassword, const QString& email, const QString& reemail);
    // Registers the account with the storage service "AWS"; the client
    // reports every outcome itself.
    static bool registerUser(ZuMediaProjectClient* client, const QString& name, const QString& password,
                             const QString& email, const QString& talents);
};
