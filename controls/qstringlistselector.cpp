/*
 * Builds a list over one or two buttons and turns the way it ends into a row number in
 * m_selection, which starts at -1. A click on the first button goes through close(), a click on
 * "Cancel" through cancelled(). With an active responder, exec() never shows the dialog and fills
 * m_selection from the answer.
 */
#include "controls/qstringlistselector.h"

#include "framework/zuboxresponder.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonSpacing = 12;

} // namespace

QStringListSelector::QStringListSelector(const QStringList& strings, const QString& title, bool closeOnly,
                                         int currentRow)
    : QDialog(nullptr)
    , m_strings(strings)
{
    m_firstButton = new QPushButton(closeOnly ? tr("Close") : tr("Select"), this);
    // Binds to this class's close(), which hides QWidget::close(). With closeOnly the button
    // therefore also records the current row and ends with Accepted.
    connect(m_firstButton, &QPushButton::clicked, this, &QStringListSelector::close);
    if (!closeOnly) {
        m_cancelButton = new QPushButton(tr("Cancel"), this);
        connect(m_cancelButton, &QPushButton::clicked, this, &QStringListSelector::cancelled);
    }

    m_list = new QListWidget(this);
    m_list->addItems(strings);
    m_list->setCurrentRow(currentRow);

    auto* layout = new QVBoxLayout(this);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_list);
    layout->addLayout(listRow);
    layout->addStretch();
    layout->addSpacing(kButtonSpacing);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    if (m_cancelButton)
        buttonRow->addWidget(m_cancelButton);
    buttonRow->addWidget(m_firstButton);
    layout->addLayout(buttonRow);

    setWindowTitle(title.isEmpty() ? tr("Please select:") : title);
}

int QStringListSelector::exec()
{
    if (ZuBoxResponder::isActive()) {
        ZuBoxRequest request;
        request.kind = ZuBoxRequest::ListSelection;
        request.title = windowTitle();
        request.namedButtons = m_strings;
        const int index = ZuBoxResponder::answer(request).index;
        // An index outside the list counts as no choice: with three strings 0 to 2 are kept, while
        // 3 becomes -1 and Rejected.
        m_selection = index >= 0 && index < m_strings.size() ? index : -1;
        return m_selection >= 0 ? Accepted : Rejected;
    }
    return QDialog::exec();
}

void QStringListSelector::close()
{
    if (QListWidgetItem* item = m_list->currentItem())
        m_selection = m_list->row(item);
    accept();
}

void QStringListSelector::cancelled()
{
    m_selection = -1;
    reject();
}
