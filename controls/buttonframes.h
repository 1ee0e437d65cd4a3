#pragma once

class QAbstractButton;
class QPainter;
class QPixmap;
class QWidget;

// Drawing shared by the buttons whose image holds three frames stacked top
// to bottom (QGuiDisabledOffOnButton, QFlipButton, QDragButton). They are
// measured in pixels: their images ship without "@2x" variants.

constexpr int kThreeFrames = 3;

// Fixes the widget to imageWidth x trunc(imageHeight / 3); nothing for a null image.
void fitToThreeFrames(QWidget* widget, const QPixmap& pixmap);
// Draws the image's rows from top down, one widget high, over the widget.
void drawImageRows(QPainter& painter, const QWidget* widget, const QPixmap& pixmap, int top);
// The style's push-button bevel and label for the button: sunken while it
// is down, raised otherwise.
void drawPushButtonBevel(QAbstractButton* button, QPainter& painter);
