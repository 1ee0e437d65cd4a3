#pragma once

#include "controls/qguimovie.h"

#include <QList>

// A row of tabs from a filmstrip (one frame per chosen tab) with a second
// strip of captions drawn over it. A click chooses the tab under it unless
// that tab is disabled; disabled tabs of a vertical strip show their
// caption faded (horizontal strips fade nothing).
class QGuiTabMovie : public QGuiMovie
{
    Q_OBJECT

public:
    QGuiTabMovie(QWidget* parent, const QString& imageFile, const QString& overlayImageFile, int numMaps,
                 bool horizontalStrip, bool mouseOpposite);

    // Adds the index once; repaints.
    void disableTab(int index);
    // Removes every occurrence; repaints.
    void enableTab(int index);
    QList<int> disabledTabs() const { return m_disabledTabs; }
    // Opacity of a disabled tab's caption.
    void setDisabledOpacity(float opacity);
    float disabledOpacity() const { return m_disabledOpacity; }

    // False for a value that falls on a disabled tab.
    bool acceptValue(double value) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_overlay;
    QList<int> m_disabledTabs;
    float m_disabledOpacity = 0.5f;
};
