#pragma once

#include <QWidget>

class QGuiOnOffButton;
class QLabel;
class ZuMediaProjectClient;

// A dialog drawn inside its parent: a widget covering the parent with a
// framed box (title line and one action button) that a left click outside
// the box hides. Derived dialogs say what the action does.
class CovaDialogView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFrameWidth = 450;
    static constexpr int kFrameHeight = 250;

    // The client is not owned.
    CovaDialogView(QWidget* parent, ZuMediaProjectClient* client, const QString& title, const QString& actionText);

    // Moves the box so that its centre is the point.
    void centerAt(const QPoint& point);

    ZuMediaProjectClient* client() const { return m_client; }
    QWidget* innerFrame() const { return m_innerFrame; }
    QLabel* titleLabel() const { return m_title; }
    QGuiOnOffButton* actionButton() const { return m_actionButton; }

    // The action button was released.
    virtual void actionTriggered() = 0;

public slots:
    void actionButtonReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ZuMediaProjectClient* m_client = nullptr;
    QWidget* m_innerFrame = nullptr;
    QLabel* m_title = nullptr;
    QGuiOnOffButton* m_actionButton = nullptr;
};
