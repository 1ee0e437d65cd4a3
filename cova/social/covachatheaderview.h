#pragma once

#include "controls/zuqlineedit.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class ZuMediaProjectClient;

// The chosen chat's name and subject above its entries; only the chat's
// owner may edit the subject.
class CovaChatHeaderView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSubjectMaxLength = 39;

    // The client is required and not owned.
    CovaChatHeaderView(QWidget* parent, ZuMediaProjectClient* client, quint64 chatId);

    quint64 chatId() const { return m_chatId; }
    // Child widgets, for tests; null while no chat is shown.
    QWidget* content() const { return m_content; }
    ZuQLineEdit* subjectField() const { return m_subjectField; }
    QLabel* nameLabel() const { return m_nameLabel; }

public slots:
    void setChat(qulonglong chatID);
    void loginChanged();
    void metaReturnPressed();

private:
    quint64 m_chatId = 0;
    QPointer<ZuMediaProjectClient> m_client;
    QPointer<QWidget> m_content;
    QPointer<ZuQLineEdit> m_subjectField;
    QPointer<QLabel> m_nameLabel;
};
