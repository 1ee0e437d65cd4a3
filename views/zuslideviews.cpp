/*
 * Stacks toggle buttons and their pages in one column and opens one page at a time. addView ties a
 * button and a page to a new value; a change of that value arrives in valueChanged, which places
 * the column afresh and sets the other values to zero. m_entries, sorted by rising id, supplies
 * the order from top to bottom.
 */
#include "views/zuslideviews.h"

#include "framework/qguivalue.h"
#include "views/zuslideonoffbutton.h"

#include <QPainter>
#include <QStyleOption>

namespace {
constexpr double kOpenThreshold = 0.5;
}

ZuSlideViews::ZuSlideViews(QWidget* parent)
    : QWidget(parent)
    , m_textColors{QColor(100, 100, 100), QColor(200, 200, 200)}
    , m_buttonColors{QColor(152, 155, 159), QColor(127, 130, 134), QColor(230, 238, 244), QColor(203, 211, 216)}
{
}

ZuSlideViews::~ZuSlideViews()
{
    // The buttons go with this widget as its children; the values are deleted by hand.
    for (const Entry& entry : qAsConst(m_entries))
        delete entry.value;
}

IZuSlideViewButton* ZuSlideViews::addView(const QString& text, QWidget* page, const QString& imageFile,
                                          const QFont& font)
{
    if (!page)
        return nullptr;
    const int id = m_nextId;
    auto* value = new QGuiValue(id, nullptr);
    value->setName(text);
    value->setVisualName(text);
    value->setValue(0.0);
    value->setDefaultValue(0.0);
    value->connectOwner(this, id);

    auto* button = new ZuSlideOnOffButton(this, value, imageFile);
    button->setTextFont(font);
    button->setText(text);
    // With buttons 20 high and two entries present, the third lands at (20 + 5) * 2 + 5 = 55.
    button->move(kMargin, (button->height() + kMargin) * m_entries.size() + kMargin);
    button->show();
    page->hide();

    m_entries.insert(id, Entry{id, value, button, page});
    m_nextId = id + 1;
    return button;
}

void ZuSlideViews::showView(QWidget* page)
{
    for (const Entry& entry : qAsConst(m_entries)) {
        if (entry.page == page) {
            entry.value->setValue(1.0);
            return;
        }
    }
}

void ZuSlideViews::setTextColors(const QColor& first, const QColor& second)
{
    m_textColors[0] = first;
    m_textColors[1] = second;
}

void ZuSlideViews::setButtonColors(const QColor& first, const QColor& second, const QColor& third,
                                   const QColor& fourth)
{
    m_buttonColors[0] = first;
    m_buttonColors[1] = second;
    m_buttonColors[2] = third;
    m_buttonColors[3] = fourth;
}

void ZuSlideViews::valueChanged(QGuiValue* value)
{
    // Setting the other values to zero below can call back into this slot; the flag stops that
    // from starting a second layout.
    if (m_updating || !value)
        return;
    const auto switched = m_entries.constFind(value->id());
    if (switched == m_entries.cend() || switched->value != value)
        return;
    m_updating = true;
    const bool on = value->value() >= kOpenThreshold;
    int y = kMargin;
    for (const Entry& entry : qAsConst(m_entries)) {
        if (!entry.button || !entry.page)
            continue;
        entry.button->move(kMargin, y);
        // With three buttons 20 high and the second switched on over a page 100 high, the buttons
        // stand at 5, 30 and 160 and the page at 55.
        y += entry.button->height() + kMargin;
        if (entry.id == switched->id) {
            entry.page->setVisible(on);
            entry.page->move(kMargin, y);
            if (on)
                y += entry.page->height() + kMargin;
        } else {
            entry.value->setValue(0.0);
            entry.page->hide();
        }
    }
    m_updating = false;
}

void ZuSlideViews::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
