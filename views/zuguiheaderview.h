#pragma once

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QPixmap>

class IZuGuiHeaderViewClient;

// Column header of the dark list and tree views: flat filled sections with
// rounded outer top corners, separator lines of its own colour, an optional
// sort button from a two-frame image at each section's right edge, and a
// text pass subclasses replace. Shapes follow the logical index. With a
// sort-buttons image, only releases on a button reach the base class (and
// so sectionClicked and the sort indicator).
class ZuGuiHeaderView : public QHeaderView
{
public:
    ZuGuiHeaderView(Qt::Orientation orientation, QWidget* parent);
    ~ZuGuiHeaderView() override;

    // Configuration; none of these repaints.
    // Used for the sections only, not the widget.
    void setFont(const QFont& font);
    // From then on replaces the model's foreground colour.
    void setTextColor(const QColor& color);
    void setLineColor(const QColor& color);
    // Upper frame for a non-zero sort state, lower for 0; a file that does
    // not load switches the buttons off.
    void setSortButtonsPixmap(const QString& fileName);
    void setClient(IZuGuiHeaderViewClient* client) { m_client = client; }

    // Draws a section's text; pen and font are set.
    virtual void paintSectionText(QPainter* painter, const QRect& rect, int logicalIndex) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QRect sectionRect(int logicalIndex) const;
    // The sort button's frame size in device-independent pixels.
    QSize buttonSize() const;

    QPixmap m_sortButtons;
    QFont m_font;
    QColor m_textColor;
    QColor m_lineColor{200, 200, 200};
    IZuGuiHeaderViewClient* m_client = nullptr;
    bool m_fontSet = false;
    bool m_textColorSet = false;
};
