#pragma once

#include <QColor>
#include <QString>

// The shared look of the controls' option menus; the main window sets it.
void setOptionMenuBackgroundColor(const QColor& color);
void setOptionMenuSelectionColor(const QColor& color);
// Path of the arrow image (a file or resource path).
void setOptionMenuArrowImage(const QString& path);

QColor optionMenuBackgroundColor();
QColor optionMenuSelectionColor();
QString optionMenuArrowImage();
