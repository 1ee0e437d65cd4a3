/*
 * Gives pages a common fixed size, transparent background, fonts and title label. textFont is
 * derived from titleFont, so a change of family or style hint there reaches the smaller texts as
 * well.
 */
#include "cova/shell/covapagelook.h"

#include "cova/shell/covaguihelpers.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace {

constexpr int kPageTitlePixels = 40;
constexpr int kPageTitleHeight = 100;
constexpr int kPageBoldWeight = 75;
constexpr int kPageNormalWeight = 50;

} // namespace

const QString CovaPageLook::kTitleStyle = QStringLiteral("color:rgb(238, 238, 238);");

void CovaPageLook::setUpPage(QWidget* page)
{
    page->setFixedSize(kPageWidth, kPageHeight);
    page->setStyleSheet(QStringLiteral("background-color: transparent;"));
}

QFont CovaPageLook::titleFont()
{
    QFont font = QApplication::font();
    font.setWeight(kPageBoldWeight);
    font.setPixelSize(kPageTitlePixels);
    font.setStyleHint(QFont::AnyStyle, QFont::PreferQuality);
    return font;
}

QFont CovaPageLook::textFont(int pixels)
{
    // Starts from the title font and overrides weight and size; the rest is inherited.
    QFont font = titleFont();
    font.setWeight(kPageNormalWeight);
    font.setPixelSize(pixels);
    return font;
}

QLabel* CovaPageLook::addTitle(QWidget* page, const QString& text, int top)
{
    // The label spans the full page width and starts at x = 0, so centring the text in it centres
    // it on the page; with a top of 50 it covers 50 to 150.
    QLabel* title = createLabel(page, text, titleFont(), kPageWidth, kPageTitleHeight, kTitleStyle, Qt::AlignCenter);
    title->move(0, top);
    return title;
}
