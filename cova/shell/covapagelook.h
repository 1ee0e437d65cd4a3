#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// What the account pages share: the window-sized transparent page, its
// big title and the centred column of fields.
class CovaPageLook
{
public:
    static constexpr int kPageWidth = 1024;
    static constexpr int kPageHeight = 730;
    static constexpr int kColumnWidth = 360;
    static constexpr int kColumnLeft = (kPageWidth - kColumnWidth) / 2;
    static const QString kTitleStyle;

    // Fixed to the window's size, with a transparent style sheet.
    static void setUpPage(QWidget* page);
    // The application's font in bold at the title size.
    static QFont titleFont();
    // The title font at normal weight and the given pixel size.
    static QFont textFont(int pixels);
    // The page's title, centred across the page from the top.
    static QLabel* addTitle(QWidget* page, const QString& text, int top);
};
