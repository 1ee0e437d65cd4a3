#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// Modal list of texts; after exec() it holds the chosen row, -1 when none.
// While a box responder is installed, exec() takes its answer instead of
// running the dialog.
class QStringListSelector : public QDialog
{
    Q_OBJECT

public:
    QStringListSelector(const QStringList& items, const QString& title, QWidget* parent = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags());

    int exec() override;
    // The chosen row, or -1 when the dialog was cancelled or the list is empty.
    int selectedRow() const { return m_selectedRow; }

private:
    QStringList m_items;
    QListWidget* m_list = nullptr;
    int m_selectedRow = -1;
};
