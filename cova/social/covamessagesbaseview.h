#pragma once

#include "cova/social/icovamessagecenterlistener.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class CovaMessageCenter;
class CovaMessageListView;
class QScrollArea;
class ZuGuiPlainTextEdit;
class ZuMediaProjectClient;

// A chat panel: a scrolling column of bubbles above a one-line editor. The
// subclass says which messages it shows and what a typed line becomes; a
// message that concerns the panel joins its bubbles as it arrives.
class CovaMessagesBaseView : public QWidget, public ICovaMessageCenterListener
{
    Q_OBJECT

public:
    // Client and centre are not owned; without a centre the panel never
    // rebuilds.
    CovaMessagesBaseView(QWidget* parent, ZuMediaProjectClient* client, CovaMessageCenter* messageCenter, int width,
                         int height);
    ~CovaMessagesBaseView() override;

    // The message to send for a typed text, new; null when none can be built.
    virtual ZuNetMessage* createMessage(const QString& text) = 0;
    // The messages shown, oldest first.
    virtual QList<ZuNetMessage*> messages() = 0;
    // Whether a received message may belong to what the panel shows.
    virtual bool concerns(const ZuNetMessage* message) const = 0;

    // Rebuilds the bubbles and scrolls to the newest.
    void updateMessages();
    // Grows the bubble list to its content; never shrinks it.
    void fitListHeight();

    // A message the panel shows joins it at the bottom; anything else that
    // concerns it rebuilds it; others change nothing.
    void messageReceived(ZuNetMessage* message) override;

    ZuMediaProjectClient* client() const;
    CovaMessageCenter* messageCenter() const;
    ZuGuiPlainTextEdit* editor() const { return m_editor; }
    CovaMessageListView* listView() const { return m_listView; }
    QScrollArea* scrollArea() const { return m_scrollArea; }

public slots:
    // Sends the editor's text: kept on failure, cleared once the client sent it.
    void editorReturnPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Rebuilds unless the bubbles show the messages already.
    void showCurrentMessages();
    void scrollToNewest();

    QPointer<ZuMediaProjectClient> m_client;
    ZuGuiPlainTextEdit* m_editor = nullptr;
    QPointer<CovaMessageCenter> m_messageCenter;
    CovaMessageListView* m_listView = nullptr;
    QScrollArea* m_scrollArea = nullptr;
};
