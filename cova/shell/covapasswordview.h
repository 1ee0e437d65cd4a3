#pragma once

#include <QWidget>

class ZuGuiColorButton;
class ZuMediaProjectClient;
class ZuQLineEdit;

// The forgotten-password page the log-in page puts in its place: asks for
// the user name and has the client send a new password.
class CovaPasswordView : public QWidget
{
    Q_OBJECT

public:
    // The client is not owned.
    CovaPasswordView(QWidget* parent, ZuMediaProjectClient* client);

    ZuQLineEdit* userNameField() const { return m_userName; }
    ZuGuiColorButton* cancelButton() const { return m_cancel; }
    ZuGuiColorButton* sendButton() const { return m_send; }

signals:
    void cancelWasClicked();
    void sendPasswordWasClicked();

public slots:
    void cancelClicked();
    // Asks the client; on failure the page stays and the client reports why.
    void sendPasswordClicked();
    // "Send New Password" only with a name.
    void userNameTextChanged(const QString& text);

private:
    ZuMediaProjectClient* m_client = nullptr;
    ZuQLineEdit* m_userName = nullptr;
    ZuGuiColorButton* m_send = nullptr;
    ZuGuiColorButton* m_cancel = nullptr;
};
