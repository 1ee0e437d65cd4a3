#pragma once

#include <QPointer>
#include <QWidget>

class ZuGuiColorButton;
class ZuMediaProjectClient;
class ZuQLineEdit;

// A page for creating an account in the log-in page's place: name,
// password twice, e-mail twice. On success the log-in page takes the
// name and password and logs in.
class CovaRegisteringView : public QWidget
{
    Q_OBJECT

public:
    // The client is not owned.
    CovaRegisteringView(QWidget* parent, ZuMediaProjectClient* client);

    // The entered name and password; empty without the field.
    QString userName() const;
    QString password() const;

    ZuQLineEdit* nameField() const { return m_name; }
    ZuQLineEdit* passwordField() const { return m_password; }
    ZuQLineEdit* repasswordField() const { return m_repassword; }
    ZuQLineEdit* emailField() const { return m_email; }
    ZuQLineEdit* reemailField() const { return m_reemail; }
    ZuGuiColorButton* createButton() const { return m_create; }
    ZuGuiColorButton* cancelButton() const { return m_cancel; }

signals:
    void cancelWasClicked();
    void registrationSuccessful();

public slots:
    void cancelClicked();
    void createUserClicked();
    void passwordReturnPressed();
    void passwordEditingFinished();
    void passwordTextChanged(const QString& text);
    void repasswordTextChanged(const QString& text);
    void emailTextChanged(const QString& text);
    void reemailTextChanged(const QString& text);

private:
    void updateCreateEnabled();

    QPointer<ZuMediaProjectClient> m_client;
    ZuQLineEdit* m_name = nullptr;
    ZuQLineEdit* m_password = nullptr;
    ZuQLineEdit* m_repassword = nullptr;
    ZuQLineEdit* m_email = nullptr;
    ZuQLineEdit* m_reemail = nullptr;
    ZuGuiColorButton* m_create = nullptr;
    ZuGuiColorButton* m_cancel = nullptr;
};
