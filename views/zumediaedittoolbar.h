#pragma once

#include <QMap>
#include <QPointer>
#include <QWidget>

class QPushButton;
class ZuMediaProject;
class ZuMediaWorkspace;

// The row of image buttons at the top left of the editor page: add a
// track, remove the selected tracks, and the workspace's edit tools
// (pointer, scissors, eraser), which switch on press. Its owner sets its
// width; buttons past the right edge are clipped. GUI thread.
class ZuMediaEditToolbar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kButtonWidth = 34;
    static constexpr int kButtonHeight = 24;

    // Without a project the two track buttons do nothing.
    ZuMediaEditToolbar(ZuMediaProject* project, ZuMediaWorkspace* workspace, QWidget* parent);

    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* pointerButton() const { return m_pointer; }
    QPushButton* scissorsButton() const { return m_scissors; }
    QPushButton* eraserButton() const { return m_eraser; }
    // The buttons by their x position.
    QMap<int, QPushButton*> buttonsByX() const { return m_buttons; }

public slots:
    // Repaints.
    void update();

private:
    QPushButton* makeButton(const char* icon, int x);

    QMap<int, QPushButton*> m_buttons;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_pointer = nullptr;
    QPushButton* m_scissors = nullptr;
    QPushButton* m_eraser = nullptr;
};
