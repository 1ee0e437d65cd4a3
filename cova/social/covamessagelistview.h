#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class CovaMessageItem;
class ZuMediaProjectClient;
class ZuNetMessage;

// The column of chat bubbles inside a chat panel's scroll area, top to
// bottom with a small gap between them. It keeps no message, only bubbles.
class CovaMessageListView : public QWidget
{
    Q_OBJECT

public:
    // The client is not owned; the list starts at width x height.
    CovaMessageListView(QWidget* parent, ZuMediaProjectClient* client, int width, int height);

    // Appends the message's bubble below the others; nothing for a null
    // message, without a client or while logged out.
    void addMessage(ZuNetMessage* message);
    // Deletes every bubble and takes the construction size again.
    void clear();
    // The bubbles' heights plus one gap each; 0 without bubbles.
    int contentHeight() const;

    // The width kept free at the right of every bubble.
    void setRightMargin(int margin) { m_rightMargin = margin; }
    int rightMargin() const { return m_rightMargin; }

    const QList<CovaMessageItem*>& items() const { return m_items; }

private:
    QList<CovaMessageItem*> m_items;
    QPointer<ZuMediaProjectClient> m_client;
    int m_width = 0;
    int m_height = 0;
    int m_rightMargin = 20;
};
