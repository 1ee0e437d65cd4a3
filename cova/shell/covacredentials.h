#pragma once

#include <QString>

class QObject;

class ZuMediaProjectClient;

// The remembered log-in: "credentials/saved" ("true" or "false") and
// "credentials/userName" in the settings, the password in the credential
// store under the cleaned user name. The settings never hold a password: one
// an older installation left there is moved into the store and dropped.
class CovaCredentials
{
public:
    // The client cleans user names into store keys; may be null.
    explicit CovaCredentials(ZuMediaProjectClient* client);

    // Whether "credentials/saved" is exactly "true".
    static bool isSaved();
    // A failed save reaches the status line through the client when given.
    static void setSaved(bool saved, ZuMediaProjectClient* client = nullptr);
    // The remembered user name; empty when none.
    static QString userName();

    // The remembered user's password; empty when none.
    QString password();
    // Remembers the pair: the name in the settings, the password in the
    // store (an empty password forgets it); a name remembered before loses
    // its password. False when the store did not keep the password.
    bool remember(const QString& name, const QString& password);
    // After a successful log-in: remembers the pair while "credentials/saved"
    // is on, else forgets name and password.
    void rememberLogIn(const QString& name, const QString& password);
    // When a log-in page closes: with the box off both are forgotten, with
    // an emptied password field the password is. Never waits for the store
    // (pages close in their destructors): the password goes at the next
    // turn of the event loop.
    void keepAtClose(bool passwordFieldEmpty);
    // Forgets the remembered user's password; the name stays.
    void forgetPassword();
    // Forgets name and password.
    void forgetAll();
    // Moves a password left in "credentials/password" into the store when the
    // log-in is remembered, and drops the key in any case.
    void moveSettingsPassword();
    // For a page that fills its password field: moves an older installation's
    // password into the store, then reads the remembered one. The store's
    // waits turn the event loop, which may close the page: false when it
    // is gone by then.
    bool passwordForPage(const QObject* page, QString* password);

private:
    QString keyOf(const QString& name) const;

    ZuMediaProjectClient* m_client;
};

// The reversible text form older installations stored the password in:
// Latin-1 bytes ("?" for other characters) as hexadecimal, the digit pairs
// swapped but the last, as hexadecimal again. Only read, to move it.
QString encodeStoredPassword(const QString& password);
QString decodeStoredPassword(const QString& stored);
