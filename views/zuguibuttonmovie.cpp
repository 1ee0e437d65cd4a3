/*
 * Shows the tabs as a row of on/off buttons in place of the painted strip. A click becomes an
 * index for setCurrentIndex, where the base class stores it or writes it to the bound value, and
 * the button states are then set from that index.
 */
#include "views/zuguibuttonmovie.h"

#include "controls/qguionoffbutton.h"

ZuGuiButtonMovie::ZuGuiButtonMovie(const QString& imageFile, const QStringList& texts, QGuiValue* value,
                                   QWidget* parent)
    : ZuGuiMovie(imageFile, texts, value, parent)
{
    // The base constructor has already made the label; it would sit beneath the buttons, so it
    // goes first.
    dropLabel();
    int x = 0;
    for (const QString& text : texts) {
        auto* button = new QGuiOnOffButton(this, imageFile, false, true);
        button->setText(text);
        button->move(x, 0);
        x += button->width();
        m_buttons.append(button);
        connect(button, SIGNAL(buttonClicked(QGuiOnOffButton*)), this, SLOT(buttonClicked(QGuiOnOffButton*)));
    }
}

void ZuGuiButtonMovie::setCurrentIndex(int index)
{
    ZuGuiMovie::setCurrentIndex(index);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setOnState(i == index);
}

void ZuGuiButtonMovie::setButtonSpacing(int spacing)
{
    int x = 0;
    for (QGuiOnOffButton* button : qAsConst(m_buttons)) {
        button->move(x, 0);
        // Spacing 4 and buttons 50 wide give starts at 0, 54 and 108.
        x += button->width() + spacing;
    }
}

void ZuGuiButtonMovie::setButtonFont(const QFont& font)
{
    for (QGuiOnOffButton* button : qAsConst(m_buttons))
        button->setTextFont(font);
}

void ZuGuiButtonMovie::renderStrip(int width, int height)
{
    setStripSize(width, height);
}

void ZuGuiButtonMovie::buttonClicked(QGuiOnOffButton* button)
{
    const int index = m_buttons.indexOf(button);
    if (index >= 0)
        setCurrentIndex(index);
}
