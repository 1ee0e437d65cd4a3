#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// Modal dialog that lets the user pick one entry of a list. The caller runs
// it and then reads getSelection: the chosen row, or -1 after Cancel or when
// no row was current. While a box responder is installed, exec() takes the
// responder's answer instead of running the dialog.
class QStringListSelector : public QDialog
{
    Q_OBJECT

public:
    // Buttons "Select" and "Cancel", or one "Close" with closeOnly; an empty
    // title becomes "Please select:". A dialog without parent.
    QStringListSelector(const QStringList& strings, const QString& title, bool closeOnly, int currentRow);

    int exec() override;
    Q_INVOKABLE int getSelection() const { return m_selection; }

    // The dialog's first button ("Select" or "Close") and "Cancel" (null with closeOnly).
    QPushButton* firstButton() const { return m_firstButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

public slots:
    // Records the current row (when there is one) and closes.
    void close();
    // Records no selection and closes.
    void cancelled();

private:
    QStringList m_strings;
    QListWidget* m_list = nullptr;
    QPushButton* m_firstButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    int m_selection = -1;
};
