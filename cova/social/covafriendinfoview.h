#pragma once

#include <QPointer>
#include <QWidget>

class CovaFriendTableItem;
class QLabel;
class QTextEdit;
class ZuMediaProjectClient;

// The "Information" panel beside a list of users: the name and profile
// texts of the selected row, shown as plain text.
class CovaFriendInfoView : public QWidget
{
    Q_OBJECT

public:
    CovaFriendInfoView(QWidget* parent, ZuMediaProjectClient* client, int width, int height);
    ~CovaFriendInfoView() override;

    // Shows the row (null empties the panel); with refresh the row first
    // reads its profile texts again.
    void setFriend(CovaFriendTableItem* item, bool refresh);
    // Null once the row is gone.
    CovaFriendTableItem* currentFriend() const;

    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* locationLabel() const { return m_locationLabel; }
    QLabel* languageLabel() const { return m_languageLabel; }
    QLabel* instrumentsLabel() const { return m_instrumentsLabel; }
    QLabel* bandLabel() const { return m_bandLabel; }
    QLabel* skillsLabel() const { return m_skillsLabel; }
    QLabel* genresLabel() const { return m_genresLabel; }
    QTextEdit* aboutText() const { return m_aboutText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ZuMediaProjectClient> m_client;
    // The rows belong to their list, which frees them on every rebuild.
    QPointer<CovaFriendTableItem> m_friend;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_locationLabel = nullptr;
    QLabel* m_languageLabel = nullptr;
    QLabel* m_instrumentsLabel = nullptr;
    QLabel* m_bandLabel = nullptr;
    QLabel* m_skillsLabel = nullptr;
    QLabel* m_genresLabel = nullptr;
    QTextEdit* m_aboutText = nullptr;
};
