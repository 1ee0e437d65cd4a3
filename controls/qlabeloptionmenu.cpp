/*
 * Keeps a popup menu in step with a value's item list and shows the chosen item as the label's
 * text. A click opens the menu, menuTriggered writes the item's index to the value, and the
 * value's change signal leads to valueChanged, which sets the text.
 */
#include "controls/qlabeloptionmenu.h"

#include "controls/controlimages.h"
#include "framework/qguivalue.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString kOptionMenuFamily = QStringLiteral("Sansa Std Normal");
constexpr int kOptionMenuPointSize = 8;

} // namespace

QLabelOptionMenu::QLabelOptionMenu(QWidget* parent, const QString& imageFile)
    : QGuiLabel(parent, false)
    , m_menu(std::make_unique<QMenu>())
{
    if (imageFile.isEmpty())
        setPaintBackground(true);
    else
        loadCachedPixmap(imageFile, m_image);
    connect(m_menu.get(), &QMenu::triggered, this, &QLabelOptionMenu::menuTriggered);
    setLabelFont(QFont(kOptionMenuFamily, kOptionMenuPointSize));
}

// Defined here, where QMenu is a complete type, because the unique_ptr must be able to delete it.
QLabelOptionMenu::~QLabelOptionMenu() = default;

void QLabelOptionMenu::attachValue(QGuiValue* value)
{
    QGuiValue* previous = attachedValue();
    // Cuts all signals from the old value to this label, so its changes no longer reach the text
    // or menu.
    if (previous && previous != value)
        previous->disconnect(this);
    QGuiLabel::attachValue(value);
    if (!value)
        return;
    updateMenuItems(value);
    connect(value, &QGuiValue::valueChangedSignal, this, &QLabelOptionMenu::valueChanged, Qt::UniqueConnection);
    connect(value, &QGuiValue::menuItemsChanged, this, &QLabelOptionMenu::updateMenuItems, Qt::UniqueConnection);
}

void QLabelOptionMenu::updateMenuItems(QGuiValue* value)
{
    if (!value)
        return;
    const QStringList items = value->menuItems();
    if (items.isEmpty())
        return;
    // Clearing deletes the old actions, so no QAction pointer may be kept across a rebuild.
    m_menu->clear();
    for (const QString& item : items)
        m_menu->addAction(item);
}

void QLabelOptionMenu::menuTriggered(QAction* action)
{
    if (QGuiValue* value = attachedValue())
        value->setValue(m_menu->actions().indexOf(action));
}

void QLabelOptionMenu::valueChanged(QGuiValue* value)
{
    if (!value)
        return;
    const double number = value->value();
    // Negative or not a number: nothing to show.
    if (!(number >= 0.0))
        return;
    // The menu may be behind the value's list, so it is rebuilt once before giving up. Comparing
    // as a double also keeps huge values away from the int conversion below.
    if (number >= m_menu->actions().size())
        updateMenuItems(value);
    if (number >= m_menu->actions().size())
        return;
    const int index = int(number);
    const QString item = m_menu->actions().at(index)->text();
    // A text of the value's own wins; the label follows it through the text signal.
    const QString text = value->text();
    if (text.isEmpty() || text == item)
        setLabelText(item);
}

void QLabelOptionMenu::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Returns at once; the choice arrives later through the triggered signal.
    m_menu->popup(event->globalPos());
    event->accept();
}

void QLabelOptionMenu::paintEvent(QPaintEvent* event)
{
    // The image goes first so that the label's text lands on top, and the painter's scope ends
    // before the base class paints, as a widget allows one active painter at a time.
    if (!m_image.isNull()) {
        QPainter painter(this);
        const qreal ratio = m_image.devicePixelRatio();
        painter.drawPixmap(QRectF(0, 0, width(), height()), m_image, QRectF(0, 0, width() * ratio, height() * ratio));
    }
    QGuiLabel::paintEvent(event);
}
