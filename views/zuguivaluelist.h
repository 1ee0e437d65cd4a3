#pragma once

#include "framework/qguivalue.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

class QResizeEvent;

// The menu items of one value as a single-selection list: the chosen row
// is the value's number, and a new number chooses its row.
class ZuGuiValueList : public QWidget
{
    Q_OBJECT

public:
    // The value (may be null) is not owned and may go first.
    ZuGuiValueList(QWidget* parent, QGuiValue* value);

    QListWidget* list() const { return m_list; }
    QGuiValue* value() const { return m_value; }

public slots:
    void resizeEvent(QResizeEvent* event) override;
    // Makes the row the number indexes current; a number outside the rows
    // reads the menu items again and empties the list if still outside.
    void valueChanged(QGuiValue* value);
    // Refills the rows and applies the number.
    void menuItemsChanged(QGuiValue* value);
    // A chosen row becomes the value's number.
    void currentRowChanged(int row);

private:
    void bindValue(QGuiValue* value);
    void fillRows(QGuiValue* value);

    QPointer<QGuiValue> m_value;
    QPointer<QListWidget> m_list;
};
