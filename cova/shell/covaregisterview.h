#pragma once

#include <QPointer>
#include <QWidget>

class QGuiValue;
class ZuMediaProjectClient;
class ZuNetValidator;
class ZuQLineEdit;

// The account panel of the user tab: a column of fields for logging in
// (name, password) or creating an account (with the repetitions, e-mail
// and talents). Its buttons are the client's action values "Login",
// "Logout", "ForgetUserPassword", "CreateUser" and "DeleteUser"; "Me"
// switches between the two modes. Remembers the log-in by the log-in
// page's rules.
class CovaRegisterView : public QWidget
{
    Q_OBJECT

public:
    // The client is required and not owned.
    CovaRegisterView(QWidget* parent, ZuMediaProjectClient* client);
    // Keeps or forgets the remembered log-in as the log-in page does.
    ~CovaRegisterView() override;

    ZuQLineEdit* nameField() const { return m_name; }
    ZuQLineEdit* passwordField() const { return m_password; }
    ZuQLineEdit* repasswordField() const { return m_repassword; }
    ZuQLineEdit* emailField() const { return m_email; }
    ZuQLineEdit* reemailField() const { return m_reemail; }
    ZuQLineEdit* talentsField() const { return m_talents; }

public slots:
    void valueChanged(QGuiValue* value);
    void loginChanged();
    void usernameEditingFinished();
    void usernameTextChanged(const QString& text);
    void passwordReturnPressed();
    void passwordEditingFinished();
    void passwordTextChanged(const QString& text);
    void repasswordTextChanged(const QString& text);
    void emailTextChanged(const QString& text);
    void reemailTextChanged(const QString& text);
    void setMode(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void logIn();
    void createUser();
    void saveCredentials();
    void updateLoginEnabled();
    void updateCreateEnabled();
    void showRegistrationFields(bool show);
    void forgetPassword();
    void deleteAccount();
    // Puts the remembered password into an empty password field. Queued by
    // the constructor: the store runs an event loop of its own.
    void fillPassword();
    ZuQLineEdit* addField(const QString& placeholder, int y, ZuNetValidator* validator);
    QGuiValue* clientValue(int id) const;
    void setValueEnabled(int id, bool enabled);
    bool inCreateMode() const;

    ZuNetValidator* m_nameValidator = nullptr;
    ZuNetValidator* m_passwordValidator = nullptr;
    QPointer<ZuMediaProjectClient> m_client;
    // The fill is on its way and the user has not typed since: an empty
    // password field is no choice of the user's.
    bool m_fillPending = true;
    ZuQLineEdit* m_name = nullptr;
    ZuQLineEdit* m_password = nullptr;
    ZuQLineEdit* m_repassword = nullptr;
    ZuQLineEdit* m_email = nullptr;
    ZuQLineEdit* m_reemail = nullptr;
    ZuQLineEdit* m_talents = nullptr;
};
