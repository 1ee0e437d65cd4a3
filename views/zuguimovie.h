#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QStringList>
#include <QWidget>

class QGuiValue;
class QLabel;

// A row of tab labels painted from a two-frame background image: the chosen
// tab from the lower frame, the others from the upper one, each with its
// text and an optional drop shadow. Optionally bound to a value that holds
// index / tab count.
class ZuGuiMovie : public QWidget
{
    Q_OBJECT

public:
    // Renders at once when an image file is given; the index starts at 0
    // whatever the value holds.
    ZuGuiMovie(const QString& imageFile, const QStringList& texts, QGuiValue* value, QWidget* parent);
    ~ZuGuiMovie() override;

    // Text colours and shadow colours of the chosen and the other tabs; an
    // invalid shadow colour draws no shadow. Renders again.
    void setColors(const QColor& selectedText, const QColor& unselectedText, const QColor& selectedShadow,
                   const QColor& unselectedShadow, int shadowOffset);

    // Selection: out of range only repaints; with a bound value the value
    // takes index / count and the change comes back through valueChanged.
    virtual void setCurrentIndex(int index);
    virtual void setButtonSpacing(int spacing);
    virtual void setButtonFont(const QFont& font);
    virtual void renderStrip(int width, int height);

    int currentIndex() const { return m_currentIndex; }
    QStringList texts() const { return m_texts; }
    int stripWidth() const { return m_stripWidth; }
    int stripHeight() const { return m_stripHeight; }
    // The last rendering, or null.
    const QImage* stripImage() const { return m_stripImage; }

signals:
    void indexChanged(int index);

public slots:
    void valueChanged(QGuiValue* value);

protected slots:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

protected:
    // Removes the label the plain strip shows its rendering in.
    void dropLabel();
    void setStripSize(int width, int height);

private:
    QStringList m_texts;
    QString m_imageFile;
    QImage m_frameImage;
    QFont m_font;
    QColor m_selectedTextColor;
    QColor m_unselectedTextColor;
    QColor m_selectedShadowColor;
    QColor m_unselectedShadowColor;
    QImage* m_stripImage = nullptr;
    QLabel* m_label = nullptr;
    QGuiValue* m_value = nullptr;
    int m_currentIndex = 0;
    int m_shadowOffset = 2;
    int m_stripWidth = 0;
    int m_stripHeight = 0;
    bool m_inUpdate = false;
};
