#pragma once

#include "views/zuguimovie.h"

#include <QList>

class QGuiOnOffButton;

// The tab row as one two-state image button per text, side by side; the
// buttons draw themselves and show which tab is chosen.
class ZuGuiButtonMovie : public ZuGuiMovie
{
    Q_OBJECT

public:
    ZuGuiButtonMovie(const QString& imageFile, const QStringList& texts, QGuiValue* value, QWidget* parent);

    // Selects as the plain strip, then turns on exactly the button of the
    // index (none for an index out of range).
    void setCurrentIndex(int index) override;
    // Lays the buttons out again from x = 0 with the gap between them.
    void setButtonSpacing(int spacing) override;
    void setButtonFont(const QFont& font) override;
    // Only remembers the size: the buttons draw the row.
    void renderStrip(int width, int height) override;

    QList<QGuiOnOffButton*> buttons() const { return m_buttons; }

public slots:
    void buttonClicked(QGuiOnOffButton* button);

private:
    QList<QGuiOnOffButton*> m_buttons;
};
