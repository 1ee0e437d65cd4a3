#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QWidget>

class IZuSlideViewButton;
class QGuiValue;
class ZuSlideOnOffButton;

// An accordion: a column of toggle buttons, one per page; switching a button
// on opens its page right below it, pushes the later buttons down and closes
// every other page.
class ZuSlideViews : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMargin = 5;

    explicit ZuSlideViews(QWidget* parent);
    ~ZuSlideViews() override;

    // Adds a hidden page (a child made with this as parent) under a new
    // button showing the image's two stacked frames; null for a null page.
    IZuSlideViewButton* addView(const QString& text, QWidget* page, const QString& imageFile, const QFont& font);
    // Opens the page; a page never added changes nothing.
    void showView(QWidget* page);

    // Stored for the callers; the buttons draw from their image.
    void setTextColors(const QColor& first, const QColor& second);
    void setButtonColors(const QColor& first, const QColor& second, const QColor& third, const QColor& fourth);
    QColor textColor(int index) const { return m_textColors[index]; }
    QColor buttonColor(int index) const { return m_buttonColors[index]; }

public slots:
    // Lays the column out after a page's value switched.
    void valueChanged(QGuiValue* value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry
    {
        int id = 0;
        QGuiValue* value = nullptr;
        ZuSlideOnOffButton* button = nullptr;
        QWidget* page = nullptr;
    };

    int m_nextId = 0;
    QMap<int, Entry> m_entries;
    QColor m_textColors[2];
    QColor m_buttonColors[4];
    bool m_updating = false;
};
