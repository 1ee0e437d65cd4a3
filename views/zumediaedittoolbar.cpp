/*
 * Builds a fixed row of five icon buttons and wires them once, in the constructor. The track
 * buttons act on a completed click, the tool buttons already on the press. A null project or
 * workspace leaves its buttons visible but unconnected.
 */
#include "views/zumediaedittoolbar.h"

#include "framework/imagepath.h"
#include "media/zumediaproject.h"
#include "views/zumediaworkspace.h"

#include <QIcon>
#include <QPushButton>

namespace {

// Buttons are 34 wide, so steps of 40 leave gaps of 6; from 40 to 86 the gap is 12, which sets the
// tools apart.
constexpr int kAddX = 0;
constexpr int kRemoveX = 40;
constexpr int kPointerX = 86;
constexpr int kScissorsX = 126;
constexpr int kEraserX = 166;

} // namespace

ZuMediaEditToolbar::ZuMediaEditToolbar(ZuMediaProject* project, ZuMediaWorkspace* workspace, QWidget* parent)
    : QWidget(parent)
{
    m_add = makeButton("plus.png", kAddX);
    m_add->setAutoRepeat(false);
    m_remove = makeButton("minus.png", kRemoveX);
    m_remove->setAutoRepeat(false);
    m_pointer = makeButton("pointer.png", kPointerX);
    m_scissors = makeButton("scissors.png", kScissorsX);
    m_eraser = makeButton("eraser.png", kEraserX);
    if (project) {
        connect(m_add, &QPushButton::clicked, project, &ZuMediaProject::addTrack);
        connect(m_remove, &QPushButton::clicked, project, &ZuMediaProject::removeSelectedTracksDeep);
    }
    if (workspace) {
        connect(m_pointer, &QPushButton::pressed, workspace, &ZuMediaWorkspace::pointerSelected);
        connect(m_scissors, &QPushButton::pressed, workspace, &ZuMediaWorkspace::scissorsSelected);
        connect(m_eraser, &QPushButton::pressed, workspace, &ZuMediaWorkspace::eraserSelected);
    }
}

QPushButton* ZuMediaEditToolbar::makeButton(const char* icon, int x)
{
    auto* button = new QPushButton(this);
    button->setText(QString());
    button->setIcon(QIcon(imagePath(QLatin1String(icon))));
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->move(x, 0);
    // The position is also the key, so a second button at the same x would replace the first in
    // the map.
    m_buttons.insert(x, button);
    return button;
}

void ZuMediaEditToolbar::update()
{
    QWidget::update();
}
