#include "controls/qstringlistselector.h"

#include "framework/zuboxresponder.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

QStringListSelector::QStringListSelector(const QStringList& items, const QString& title, QWidget* parent,
                                         Qt::WindowFlags flags)
    : QDialog(parent, flags),
      m_items(items)
{
    setWindowTitle(title);
    m_list = new QListWidget(this);
    m_list->addItems(items);
    if (!items.isEmpty())
        m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

int QStringListSelector::exec()
{
    m_selectedRow = -1;
    if (ZuBoxResponder::isActive()) {
        ZuBoxRequest request;
        request.kind = ZuBoxRequest::ListSelection;
        request.title = windowTitle();
        request.namedButtons = m_items;
        const int index = ZuBoxResponder::answer(request).index;
        if (index >= 0 && index < m_items.size())
            m_selectedRow = index;
        return m_selectedRow >= 0 ? Accepted : Rejected;
    }
    if (m_items.isEmpty())
        return Rejected;
    const int result = QDialog::exec();
    if (result == Accepted)
        m_selectedRow = m_list->currentRow();
    return result;
}
