#pragma once

#include <QPointer>
#include <QWidget>

class QGuiLabel;
class ZuMediaProjectClient;

// The small account panel of the user tab while logged in: the user name.
class CovaAccountView : public QWidget
{
    Q_OBJECT

public:
    // The client may be null and is not owned.
    CovaAccountView(QWidget* parent, ZuMediaProjectClient* client);

    QGuiLabel* nameLabel() const { return m_nameLabel; }

public slots:
    void loginChanged();

private:
    QPointer<ZuMediaProjectClient> m_client;
    QGuiLabel* m_nameLabel = nullptr;
};
