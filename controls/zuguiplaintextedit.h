#pragma once

#include <QPlainTextEdit>

// Plain-text editor with a length limit whose Return key sends instead of
// breaking the line (the message editor).
class ZuGuiPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ZuGuiPlainTextEdit(QWidget* parent = nullptr);

    // Longest text kept, in UTF-16 units; -1 for no limit.
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    int maxLength() const { return m_maxLength; }

signals:
    // Return (with any modifier; not the keypad's Enter) was pressed.
    void returnPressed();

public slots:
    // Cuts a text over the limit and moves the cursor to the end.
    void textHasChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_maxLength = -1;
};
