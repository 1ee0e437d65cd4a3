#pragma once

#include "cova/shell/covapasswordview.h"

#include <QPointer>
#include <QWidget>

class CovaRegisteringView;
class QGuiImage;
class QGuiOnOffButton;
class ZuMediaProjectClient;
class ZuNetValidator;
class ZuQLineEdit;

// The log-in page: user name, password, "Save Credentials" and "Forgot
// Password?". Logs in through the client, which reports every outcome
// itself; remembers the log-in when asked (see CovaCredentials) and fills
// the fields from it at construction and after every log-out.
class CovaLoginView : public QWidget
{
    Q_OBJECT

public:
    // The client is required and not owned.
    CovaLoginView(QWidget* parent, ZuMediaProjectClient* client);
    // The remembered pair stays that of the last successful log-in: with
    // the box off both are forgotten, with an emptied password field the
    // password is.
    ~CovaLoginView() override;

    ZuQLineEdit* userNameField() const { return m_userName; }
    ZuQLineEdit* passwordField() const { return m_password; }
    QGuiOnOffButton* saveCheckBox() const { return m_saveCheckBox; }
    QGuiOnOffButton* logInButton() const { return m_logInButton; }
    QGuiImage* forgotPasswordLink() const { return m_forgotLink; }
    CovaPasswordView* passwordView() const { return m_passwordView; }
    // Attaches an account-creation page (not owned): its success logs in
    // with its name and password, its cancel brings this page back.
    void setRegisteringView(CovaRegisteringView* view);
    CovaRegisteringView* registeringView() const;

public slots:
    void forgetPasswordClicked();
    void logInClicked();
    void passwordCancelWasClicked();
    void sendPasswordWasClicked();
    void emailReturnPressed();
    void passwordReturnPressed();
    void credentialCheckboxChanged(int state);
    void loginChanged();
    void chechboxClicked();
    void registrationSuccessful();
    void registeringCancelWasClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // After a successful log-in.
    void saveCredentials();
    // The remembered name at once; the password through refillPassword.
    void readCredentials();
    // Puts the remembered password into an empty password field. Queued:
    // the store runs an event loop of its own, never inside the constructor
    // or a handler of the client's signals.
    void refillPassword();
    void keepCredentialsAtClose();
    void showLogInPage();

    ZuNetValidator* m_passwordValidator = nullptr;
    ZuQLineEdit* m_password = nullptr;
    ZuQLineEdit* m_userName = nullptr;
    QPointer<ZuMediaProjectClient> m_client;
    QPointer<CovaPasswordView> m_passwordView;
    QPointer<CovaRegisteringView> m_registeringView;
    QGuiOnOffButton* m_saveCheckBox = nullptr;
    // A refill is on its way and the user has not typed since: an empty
    // password field is no choice of the user's.
    bool m_refillPending = false;
    QGuiOnOffButton* m_logInButton = nullptr;
    QGuiImage* m_forgotLink = nullptr;
};
