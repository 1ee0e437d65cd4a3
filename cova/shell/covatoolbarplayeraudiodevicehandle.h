#pragma once

#include <QPointer>
#include <QWidget>

class QGuiValue;
class QLabel;

// The audio device label of the compact player tool bar: shows the text of
// the value it follows.
class CovaToolbarPlayerAudioDeviceHandle : public QWidget
{
    Q_OBJECT

public:
    // The value may be null and is not owned.
    CovaToolbarPlayerAudioDeviceHandle(QWidget* parent, QGuiValue* value);

    QLabel* label() const { return m_label; }

public slots:
    void textChanged(QGuiValue* value);

private:
    QLabel* m_label = nullptr;
    QPointer<QGuiValue> m_value;
};
