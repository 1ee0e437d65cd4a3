/*
 * Keeps one set of menu colours and an arrow path for the whole process, written and read through
 * plain functions.
 */
#include "controls/optionmenulook.h"

namespace {

// GUI thread only.
struct MenuLook
{
    QColor background;
    QColor selection;
    QString arrowImage;
};

MenuLook& menuLook()
{
    // Created at first use; until set, the colours are invalid and the path is empty.
    static MenuLook shared;
    return shared;
}

} // namespace

void setOptionMenuBackgroundColor(const QColor& color) { menuLook().background = color; }
void setOptionMenuSelectionColor(const QColor& color) { menuLook().selection = color; }
void setOptionMenuArrowImage(const QString& path) { menuLook().arrowImage = path; }

QColor optionMenuBackgroundColor() { return menuLook().background; }
QColor optionMenuSelectionColor() { return menuLook().selection; }
QString optionMenuArrowImage() { return menuLook().arrowImage; }
