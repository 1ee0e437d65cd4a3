#pragma once

// Reading the bundled panel skin and its images the way the panel item
// types do, for the resource tests.
#include <QDomElement>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

namespace skintest {

// The bundle's "ZuGuiPanel" element; null (with the reason) when the skin is
// missing, does not parse or lacks the element.
QDomElement panelElement(QString* error);

// The "ZuGuiPanel" element, failing the running test when it is missing.
QDomElement loadedSkin();

// The elements of a tag below an element, at any depth, in document order.
QVector<QDomElement> elements(const QDomElement& parent, const QString& tag);

// The "object" of a name; null when the skin has none.
QDomElement panelObject(const QDomElement& root, const QString& name);

// An image below ":/images/" (null when missing).
QImage bundleImage(const QString& name);

// An item's setting: the item's own attribute, else its template's, else
// the fallback.
QString setting(const QDomElement& root, const QDomElement& item, const QString& name,
                const QString& fallback = QString());

// The item type an item is built by: its "type", or its template's type.
QString itemType(const QDomElement& root, const QDomElement& item);

// The rectangle the item's widget takes in its panel: its position and the
// size its widget class gives itself from the images and settings. Invalid
// for a type the resources tests do not measure.
QRect itemRect(const QDomElement& root, const QDomElement& item);

} // namespace skintest
