#include "controls/optionmenulook.h"

namespace {

// GUI thread only.
struct MenuLook
{
    QColor background;
    QColor selection;
    QString arrowImage;
};

MenuLook& look()
{
    static MenuLook shared;
    return shared;
}

} // namespace

void setOptionMenuBackgroundColor(const QColor& color) { look().background = color; }
void setOptionMenuSelectionColor(const QColor& color) { look().selection = color; }
void setOptionMenuArrowImage(const QString& path) { look().arrowImage = path; }

QColor optionMenuBackgroundColor() { return look().background; }
QColor optionMenuSelectionColor() { return look().selection; }
QString optionMenuArrowImage() { return look().arrowImage; }
