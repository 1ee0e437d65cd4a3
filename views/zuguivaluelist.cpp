/*
 * Keeps a list widget and a value in step both ways. A new number makes its row current, and a
 * newly current row is written back as the number. The exchange settles because valueChanged
 * returns when the row is already current.
 */
#include "views/zuguivaluelist.h"

#include "framework/qguivalue.h"

#include <QListWidget>
#include <QResizeEvent>

ZuGuiValueList::ZuGuiValueList(QWidget* parent, QGuiValue* value)
    : QWidget(parent)
    , m_value(value)
{
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->move(0, 0);
    m_list->show();
    // Connected before the value is bound, so the first selection already passes through
    // currentRowChanged.
    connect(m_list, &QListWidget::currentRowChanged, this, &ZuGuiValueList::currentRowChanged);
    if (value)
        bindValue(value);
}

void ZuGuiValueList::bindValue(QGuiValue* value)
{
    m_value = value;
    if (!m_value)
        return;
    // New items arrive by signal and new numbers through connectListener; the direct call at the
    // end does the first filling.
    connect(m_value, &QGuiValue::menuItemsChanged, this, &ZuGuiValueList::menuItemsChanged);
    m_value->connectListener(this);
    menuItemsChanged(m_value);
}

void ZuGuiValueList::fillRows(QGuiValue* value)
{
    m_list->clear();
    if (value)
        m_list->addItems(value->menuItems());
}

void ZuGuiValueList::menuItemsChanged(QGuiValue* value)
{
    if (!m_list)
        return;
    fillRows(value);
    valueChanged(value);
}

void ZuGuiValueList::valueChanged(QGuiValue* value)
{
    if (!m_list || !value)
        return;
    // The fraction is cut off: 2.9 chooses row 2, and -0.5 chooses row 0.
    const int index = static_cast<int>(value->value());
    if (index < 0 || index > m_list->count()) {
        // The folder may have changed under the number: read the items again.
        fillRows(value);
        if (index < 0 || index > m_list->count()) {
            m_list->clear();
            return;
        }
    }
    // A number equal to the row count names no row and keeps the current one.
    QListWidgetItem* item = m_list->item(index);
    if (!item || item == m_list->currentItem())
        return;
    // This triggers currentRowChanged, which writes the row back to the value as a whole number.
    m_list->setCurrentItem(item);
}

void ZuGuiValueList::currentRowChanged(int row)
{
    // Clearing the list reports -1.
    if (m_value && row >= 0)
        m_value->setValue(double(row));
}

void ZuGuiValueList::resizeEvent(QResizeEvent* event)
{
    // No layout manages the list, so it is sized by hand to fill the widget.
    if (m_list)
        m_list->resize(event->size());
}
