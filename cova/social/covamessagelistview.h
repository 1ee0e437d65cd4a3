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

    // Appends the message's bubble below the others, marked when it is a
    // line of the user's that the service refused (unless it is still on
    // its way); nothing for a null message, without a client or while
    // logged out.
    void addMessage(ZuNetMessage* message, bool sending = false);
    // Marks again the bubbles of refused lines and restacks them; every
    // shown message must still exist.
    void refreshMarks();
    // Deletes every bubble and takes the construction size again.
    void clear();
    // The bubbles' heights plus one gap each; 0 without bubbles.
    int contentHeight() const;

    // The width kept free at the right of every bubble.
    void setRightMargin(int margin) { m_rightMargin = margin; }
    int rightMargin() const { return m_rightMargin; }

    const QList<CovaMessageItem*>& items() const { return m_items; }
    // The message of each bubble, top to bottom: compared, never read (the
    // client may have deleted one since).
    const QList<const ZuNetMessage*>& shownMessages() const { return m_shown; }

private:
    // A line of the user's kept without a service id: refused.
    bool isUndelivered(const ZuNetMessage* message) const;

    QList<CovaMessageItem*> m_items;
    QList<const ZuNetMessage*> m_shown;
    QPointer<ZuMediaProjectClient> m_client;
    int m_width = 0;
    int m_height = 0;
    int m_rightMargin = 20;
};
