#pragma once

#include <QWidget>

class QColor;
class QLineEdit;
class QTextEdit;
class ZuNetValidator;

// A read-only log of plain text over the page background, with a one-line
// input at its foot whose Return reaches commit. Base of the message log
// and the chat entries.
class CovaLogView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kInputHeight = 40;

    explicit CovaLogView(QWidget* parent);

    QTextEdit* log() const { return m_log; }
    QLineEdit* input() const { return m_input; }

public slots:
    virtual void commit() = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Appends text in the colour (an invalid one keeps the log's own),
    // never read as markup.
    void appendText(const QString& text, const QColor& color);

private:
    ZuNetValidator* m_validator = nullptr;
    QTextEdit* m_log = nullptr;
    QLineEdit* m_input = nullptr;
};
