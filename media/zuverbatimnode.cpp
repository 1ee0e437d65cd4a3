/*
 * Reading copies an element's attributes and extra child elements into members, and writing puts
 * them into whatever document is being built. The two directions must handle the same data, or a
 * project would lose or double parts of itself. Attributes are held as name and value pairs in a
 * list, so an order the reader recorded survives the round trip.
 */
#include "media/zuverbatimnode.h"

#include "framework/zunodeattributes.h"
#include "framework/zunodedocument.h"

#include <QDomNamedNodeMap>
#include <QSet>
#include <algorithm>

namespace {


// Attributes the node base writes itself.
const QSet<QString>& commonAttributes()
{
    static const QSet<QString> names{
        QStringLiteral("className"), QStringLiteral("name"),    QStringLiteral("owner"),
        QStringLiteral("index"),     QStringLiteral("nodeID"),  QStringLiteral("selected"),
        QStringLiteral("version"),   QStringLiteral("ownerID"), QStringLiteral("creationDate"),
    };
    return names;
}

// The element's attributes in document order when a reader bound them,
// else sorted by name (a DOM keeps no order).
QList<QPair<QString, QString>> attributesOf(const QDomElement& element, bool skipCommon)
{
    QList<QPair<QString, QString>> list;
    const auto keep = [&](const QString& name) { return !skipCommon || !commonAttributes().contains(name); };
    // The bound list is used as it stands and returned early, so the sort below never disturbs its
    // order.
    if (const ZuNodeAttributes* bound = ZuNodeAttributes::boundTo(element)) {
        for (int i = 0; i < bound->size(); ++i)
            if (keep(bound->name(i)))
                list.append({bound->name(i), bound->value(i)});
        return list;
    }
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.length(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        if (keep(attribute.name()))
            list.append({attribute.name(), attribute.value()});
    }
    // Pairs compare by name first. Without the sort the order could differ from run to run.
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

ZuVerbatimNode::ZuVerbatimNode(const QString& className)
    : ZuNode(className)
{
}

bool ZuVerbatimNode::writeProperties(QDomElement& element, QDomElement& properties)
{
    for (const auto& [name, value] : qAsConst(m_elementAttributes))
        writeStringAttribute(element, name, value);
    for (const auto& [name, value] : qAsConst(m_propertiesAttributes))
        writeStringAttribute(properties, name, value);
    // The kept elements belong to another document, so deep copies go into the target. The
    // originals stay here, and the node can be written again.
    QDomDocument target = element.ownerDocument();
    for (const QDomElement& kept : qAsConst(m_propertiesChildren))
        properties.appendChild(target.importNode(kept, true));
    for (const QDomElement& kept : qAsConst(m_elementChildren))
        element.appendChild(target.importNode(kept, true));
    return true;
}

bool ZuVerbatimNode::readProperties(const QDomElement& element, const QDomElement& properties)
{
    // The element is reused after this call: everything is copied.
    m_elementAttributes = attributesOf(element, false);
    // Only this call filters: a "name" on the properties element is dropped, one on the element
    // itself is kept.
    m_propertiesAttributes = attributesOf(properties, true);
    // A second read replaces the first, so the old document and both lists go together.
    m_kept = QDomDocument();
    m_elementChildren.clear();
    m_propertiesChildren.clear();
    for (QDomElement child = properties.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        m_propertiesChildren.append(m_kept.importNode(child, true).toElement());
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // The properties were taken above and the child nodes are written as ordinary children.
        // Keeping either here would write it twice.
        if (child == properties || isNodeElement(child))
            continue;
        m_elementChildren.append(m_kept.importNode(child, true).toElement());
    }
    return true;
}
