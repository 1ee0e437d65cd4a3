/*
 * Turns skin XML into child widgets and can later rescale them. A build takes the text from the
 * file or the cache through the depth check and the DOM parser, registers the item types, adds the
 * skin's templates to them, and only then creates the widgets of the named object. Each created
 * widget is recorded with its initial geometry, and scaleControls works from those records rather
 * than from current positions. The file cache and the item types are shared between panels until
 * releaseSkinCache drops them.
 */
#include "controls/zuguipanel.h"

#include "controls/panelitemattributes.h"
#include "controls/zuguipanelitem.h"
#include "framework/iguipanelitemhandler.h"
#include "framework/zuutilities.h"

#include <QDomDocument>
#include <QFile>
#include <QMetaObject>
#include <QRectF>
#include <QResizeEvent>

#include <algorithm>

namespace {

const QString kPanelElement = QStringLiteral("ZuGuiPanel");
const QString kTemplateElement = QStringLiteral("guiObject");
const QString kObjectElement = QStringLiteral("object");
const QString kItemElement = QStringLiteral("item");
const QString kAnyCondition = QStringLiteral("any");
// Written in normalized form, without spaces, because indexOfMethod compares normalized
// signatures.
const QByteArray kScaleControlSignature = QByteArrayLiteral("scaleControl(double,double)");
// Skins nested deeper are refused before the recursive DOM parser sees them.
constexpr int kMaxSkinDepth = 256;

// The first skin file any panel read, kept for the rest of the process.
QString s_cachedFileName;
QByteArray s_cachedContent;

// Calls fn on every element of the tag below the parent, at any depth, in
// document order; walks without recursion.
template <typename Fn>
void forEachElement(const QDomElement& parent, const QString& tag, Fn fn)
{
    QDomElement element = parent.firstChildElement();
    while (!element.isNull()) {
        if (element.tagName() == tag)
            fn(element);
        QDomElement next = element.firstChildElement();
        // A leaf continues with its sibling, or climbs until an ancestor has one. Stopping at the
        // parent keeps the walk inside its subtree: with only a holding b below it, the climb from
        // b passes a, reaches the parent and ends with a null element.
        if (next.isNull()) {
            next = element.nextSiblingElement();
            QDomNode up = element;
            while (next.isNull()) {
                up = up.parentNode();
                if (up.isNull() || up == parent)
                    break;
                next = up.nextSiblingElement();
            }
        }
        element = next;
    }
}

// A side of the design size: from the panel's origin to the far edge, kept
// to what a widget can be.
int designSide(int origin, int extent)
{
    // The 64-bit sum cannot overflow. Origin 10 with extent 200 gives 210; origin -300 with extent
    // 100 gives -200, which becomes 0.
    const qint64 side = qint64(origin) + extent;
    return int(std::clamp<qint64>(side, 0, QWIDGETSIZE_MAX));
}

} // namespace

ZuGuiPanel::ZuGuiPanel(IGuiPanelItemHandler* handler, QWidget* parent, Qt::WindowFlags flags,
                       ZuObject* owner)
    : QWidget(parent, flags), ZuObject(QStringLiteral("ZuGuiPanel"), owner), m_handler(handler)
{
    // An explicit hide also keeps the panel hidden when its parent is shown later.
    hide();
}

ZuGuiPanel::~ZuGuiPanel() = default;

bool ZuGuiPanel::buildFromFile(const QString& fileName, const QString& panelName, bool show)
{
    // The name must match exactly. Later changes to the cached file go unseen until
    // releaseSkinCache; other files are read again on each build.
    if (!s_cachedFileName.isEmpty() && fileName == s_cachedFileName)
        return buildFromSkin(s_cachedContent, panelName, show);
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    if (s_cachedFileName.isEmpty()) {
        s_cachedFileName = fileName;
        s_cachedContent = content;
    }
    return buildFromSkin(content, panelName, show);
}

bool ZuGuiPanel::loadSkinPanel(const QString& fileName, const QString& panelName, bool show)
{
    return buildFromFile(fileName, panelName, show);
}

bool ZuGuiPanel::buildFromSkin(const QByteArray& content, const QString& panelName, bool show)
{
    if (content.isEmpty() || !xmlNestingWithin(content, kMaxSkinDepth))
        return false;
    QDomDocument document(QStringLiteral("panel"));
    if (!document.setContent(content, false))
        return false;
    const QDomElement root = document.documentElement();
    if (root.isNull())
        return false;
    const QDomElement panelElement = root.firstChildElement(kPanelElement);
    if (panelElement.isNull())
        return false;

    // Only the records go here. Widgets of earlier builds remain children of the panel and still
    // count in childrenRect below.
    m_items.clear();
    ZuGuiPanelItem::registerItemTypes(this);
    const QList<ZuGuiPanelItem*> types = ZuGuiPanelItem::itemTypes();
    // All templates are added before any item is created, so a guiObject may stand after the
    // object that uses it. An unknown type is skipped.
    forEachElement(panelElement, kTemplateElement, [&types](const QDomElement& element) {
        const QString type = element.attribute(panelattr::type);
        for (ZuGuiPanelItem* itemType : types) {
            if (itemType->typeName() == type) {
                itemType->addTemplate(element.attribute(panelattr::name), element);
                break;
            }
        }
    });

    bool found = false;
    forEachElement(panelElement, kObjectElement, [&](const QDomElement& object) {
        // The first object with the name wins; the walk goes on, but found blocks later
        // duplicates.
        if (!found && object.attribute(panelattr::name) == panelName) {
            found = true;
            createItems(object);
        }
    });

    // The panel reaches from its origin to the far edges of its shown children.
    const QRect children = childrenRect();
    m_designSize = children.isNull() ? QSize(0, 0)
                                     : QSize(designSide(children.x(), children.width()),
                                             designSide(children.y(), children.height()));
    setFixedSize(m_designSize);
    // Lets a later resize scale the new widgets once. The resize to the design size itself scales
    // nothing, since scaleControls returns when both sizes are equal.
    m_scaled = false;
    if (show)
        this->show();
    return found;
}

void ZuGuiPanel::createItems(const QDomElement& object)
{
    const QList<ZuGuiPanelItem*> types = ZuGuiPanelItem::itemTypes();
    forEachElement(object, kItemElement, [&](const QDomElement& item) {
        // The handler gets each item first; true means it is dealt with, so no condition is
        // checked and no record made. The return leaves only the lambda, and the walk continues.
        if (m_handler && m_handler->handleItem(item))
            return;
        // A missing condition counts as "any" and passes. Any other one needs a handler that
        // agrees, so without a handler the item is dropped.
        const QString condition = item.attribute(panelattr::condition, kAnyCondition);
        if (condition != kAnyCondition && (!m_handler || !m_handler->checkCondition(condition)))
            return;
        // An item without a type makes no widget.
        const QString type = item.attribute(panelattr::type);
        if (type.isEmpty())
            return;
        for (ZuGuiPanelItem* itemType : types) {
            // The first type that knows the name, as its own or as a template's, ends the search
            // even if it then makes no widget.
            if (ZuGuiPanelItem* maker = itemType->findItem(type)) {
                if (QWidget* widget = maker->createWidget(this, m_handler, item))
                    m_items.push_back(ItemRecord{widget, widget->geometry()});
                return;
            }
        }
    });
}

ZuGuiPanel* ZuGuiPanel::buildPanel(IGuiPanelItemHandler* handler, const QString& fileName,
                                   const QString& panelName)
{
    // Without a parent the panel belongs to the caller. The delete below also covers a missing
    // panel name, where the build has already sized and shown the panel.
    auto* panel = new ZuGuiPanel(handler, nullptr, Qt::WindowFlags(), nullptr);
    if (panel->buildFromFile(fileName, panelName, true))
        return panel;
    delete panel;
    return nullptr;
}

void ZuGuiPanel::releaseSkinCache()
{
    s_cachedFileName.clear();
    s_cachedContent.clear();
    ZuGuiPanelItem::releaseItemTypes();
}

QList<QWidget*> ZuGuiPanel::itemWidgets() const
{
    QList<QWidget*> widgets;
    // A widget deleted since the build gives a null entry, which keeps the indexes in step with
    // itemGeometries.
    for (const ItemRecord& record : m_items)
        widgets.append(record.widget.data());
    return widgets;
}

QList<QRect> ZuGuiPanel::itemGeometries() const
{
    QList<QRect> geometries;
    for (const ItemRecord& record : m_items)
        geometries.append(record.geometry);
    return geometries;
}

void ZuGuiPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setFixedSize(event->size());
    scaleControls();
}

void ZuGuiPanel::scaleControls()
{
    // Sides below 1, including the initial -1, would spoil the divisions below. An unchanged size
    // returns without setting m_scaled, so a later resize can still scale.
    if (!m_scaleContents || m_scaled || m_designSize.width() < 1 || m_designSize.height() < 1
        || size() == m_designSize)
        return;
    // The smaller ratio keeps the proportions and fits both sides: a 200 by 100 design at 400 by
    // 150 gives 2 and 1.5, so 1.5 is used.
    double factor = double(width()) / m_designSize.width();
    const double heightFactor = double(height()) / m_designSize.height();
    if (heightFactor < factor)
        factor = heightFactor;

    // The recorded widgets still on the panel, from their recorded geometry.
    for (const ItemRecord& record : m_items) {
        QWidget* widget = record.widget.data();
        const QRect& recorded = record.geometry;
        if (!widget || widget->parent() != this || !recorded.isValid())
            continue;
        bool scaled = false;
        if (widget->metaObject()->indexOfMethod(kScaleControlSignature.constData()) >= 0) {
            scaled = QMetaObject::invokeMethod(widget, "scaleControl", Qt::DirectConnection, Q_ARG(double, factor),
                                               Q_ARG(double, factor));
        }
        // The position always scales, the size only if the widget took the scaleControl call. At
        // 1.5, a 40 by 30 widget at (10, 20) moves to (15, 30) and becomes 60 by 45, or stays 40
        // by 30.
        const double w = scaled ? qRound(recorded.width() * factor) : recorded.width();
        const double h = scaled ? qRound(recorded.height() * factor) : recorded.height();
        widget->setGeometry(QRectF(recorded.left() * factor, recorded.top() * factor, w, h).toRect());
    }
    m_scale = factor;
    m_scaled = true;
}
