#pragma once

#include <QWidget>

class QLabel;

// One chat bubble: the sender's name above the message text, both shown as
// plain text. The header's colour tells the user's own lines from others'.
class CovaMessageItem : public QWidget
{
    Q_OBJECT

public:
    // The bubble is fixed to the width; its height follows its text.
    CovaMessageItem(QWidget* parent, int width, bool fromOtherUser);

    QLabel* headerLabel() const { return m_headerLabel; }
    QLabel* textLabel() const { return m_textLabel; }
    bool isFromOtherUser() const { return m_fromOtherUser; }

    // A line the service refused: a mark under the text says so.
    void setUndelivered(bool undelivered);
    bool isUndelivered() const;
    // Null until the bubble was marked.
    QLabel* undeliveredLabel() const { return m_undeliveredLabel; }

    // Takes the height the filled labels need at the bubble's width.
    void fitHeight();

    // The sheet the list applies once the labels are filled.
    static QString bubbleStyleSheet();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_headerLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QLabel* m_undeliveredLabel = nullptr;
    bool m_fromOtherUser = false;
};
