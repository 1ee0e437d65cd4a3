/*
 * Splits its area into a read-only text log above a one-line input of fixed height, and writes
 * coloured text at the end of the log. The constructor takes the size from the background image,
 * and resizeEvent repeats the split for later sizes. Return in the input runs the subclass's
 * commit, which can add to the log through appendText.
 */
#include "cova/social/covalogview.h"

#include "cloud/zunetvalidator.h"
#include "controls/qguiimage.h"
#include "framework/imagepath.h"

#include <QLineEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace {

constexpr int kLogPointSize = 12;

} // namespace

CovaLogView::CovaLogView(QWidget* parent)
    : QWidget(parent)
    , m_validator(new ZuNetValidator(this))
{
    auto* background = new QGuiImage(this, imagePath(QStringLiteral("mainbg.png")));
    resize(background->size());
    const int w = width();
    const int h = height();

    m_log = new QTextEdit(this);
    m_log->move(0, 0);
    // In a view 300 high the log gets 300 - 40 = 260, and the input starts at y = 260.
    m_log->setFixedSize(w, h - kInputHeight);
    m_log->setStyleSheet(QStringLiteral("background: transparent; color: #80f0f0;"));
    QFont font = m_log->font();
    font.setPointSize(kLogPointSize);
    m_log->setFont(font);
    m_log->setReadOnly(true);
    m_log->setAcceptRichText(false);

    m_input = new QLineEdit(this);
    m_input->setFixedSize(w, kInputHeight);
    m_input->move(0, h - kInputHeight);
    m_input->setValidator(m_validator);
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(0, 0, 0, 128); selection-background-color: "
                                          "rgb(0, 0, 0); color: #80f0f0; }"));
    // QLineEdit emits returnPressed only while the validator finds the input acceptable, so commit
    // is not reached with other text.
    connect(m_input, &QLineEdit::returnPressed, this, &CovaLogView::commit);
}

void CovaLogView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_log->setFixedSize(width(), height() - kInputHeight);
    m_log->move(0, 0);
    m_input->setFixedSize(width(), kInputHeight);
    m_input->move(0, height() - kInputHeight);
}

void CovaLogView::appendText(const QString& text, const QColor& color)
{
    QTextCursor cursor(m_log->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    if (color.isValid())
        format.setForeground(color);
    // Read-only mode blocks just the user's editing, not a cursor on the document.
    cursor.insertText(text, format);
}
