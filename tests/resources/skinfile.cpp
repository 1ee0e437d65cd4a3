/*
 * Loads the panel skin from the Qt resources and works out its items' settings, types and
 * rectangles. panelElement parses the XML into a document kept for the whole run, and the other
 * skin lookups search the root it returns afresh by name on each call. An item's rectangle joins
 * its own x and y with a size that itemSize derives from images and settings for the resolved
 * type. Things not found come back as null elements, null images or invalid rectangles, which
 * callers have to check; only loadedSkin fails the test itself.
 */
#include "resources/skinfile.h"

#include "framework/zuresourcebundle.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QFile>

#include <gtest/gtest.h>

namespace skintest {

namespace {

const char kSkinPath[] = ":/images/loxskin1.xml";
const char kImagePrefix[] = ":/images/";

// The fallback serves empty text and text that is no number alike. A number that parses is
// returned as it is, even 0 or a negative one.
int number(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

QDomElement templateFor(const QDomElement& root, const QString& name)
{
    for (const QDomElement& guiObject : elements(root, QStringLiteral("guiObject")))
        if (guiObject.attribute(QStringLiteral("name")) == name)
            return guiObject;
    return QDomElement();
}

QSize imageSize(const QDomElement& root, const QDomElement& item, const QString& attribute)
{
    // With no such setting or no such image this is 0 by 0, which QSize still calls valid although
    // a rectangle made from it is not.
    return bundleImage(setting(root, item, attribute)).size();
}

// Width and height settings, or the size when either is missing or below 1.
QSize settingSize(const QDomElement& root, const QDomElement& item, int defaultWidth, int defaultHeight)
{
    // Each side takes its default on its own, when its text is not a number: a width of 80 with no
    // height gives 80 by 20 for the defaults 60 and 20.
    return QSize(number(setting(root, item, QStringLiteral("width")), defaultWidth),
                 number(setting(root, item, QStringLiteral("height")), defaultHeight));
}

// The widget sizes of the item types: image buttons by their frames, faders
// by their rectangle or background, labels by their settings and background.
QSize itemSize(const QDomElement& root, const QDomElement& item)
{
    const QString type = itemType(root, item);
    const QSize image = imageSize(root, item, QStringLiteral("fileName"));
    // At least 1, because the frame sizes below divide by it.
    const int maps = qMax(1, number(setting(root, item, QStringLiteral("numMaps")), 1));
    if (type == QLatin1String("QGuiOnOffButton")) {
        // The settings count only when both are present; otherwise the image holds two frames one
        // above the other, so an image of 80 by 44 gives 80 by 22.
        if (!setting(root, item, QStringLiteral("width")).isEmpty()
            && !setting(root, item, QStringLiteral("height")).isEmpty())
            return settingSize(root, item, 0, 0);
        return QSize(image.width(), image.height() / 2);
    }
    if (type == QLatin1String("QGuiButton") || type == QLatin1String("QGuiImage"))
        return image;
    if (type == QLatin1String("QGuiDisabledOffOnButton") || type == QLatin1String("QFlipButton")
        || type == QLatin1String("QDragButton"))
        return QSize(image.width(), image.height() / 3);
    if (type == QLatin1String("QGuiVuMeter")) {
        const QSize vu = imageSize(root, item, QStringLiteral("vu"));
        // isEmpty is true as soon as one side is below 1, so a missing "vu" image falls back to
        // "back".
        return vu.isEmpty() ? imageSize(root, item, QStringLiteral("back")) : vu;
    }
    if (type == QLatin1String("QGuiFader")) {
        const QSize size = settingSize(root, item, 0, 0);
        return size.width() >= 1 && size.height() >= 1 ? size : imageSize(root, item, QStringLiteral("faderBack"));
    }
    if (type == QLatin1String("QGuiFaderMeter"))
        return imageSize(root, item, QStringLiteral("faderBack"));
    if (type == QLatin1String("QGuiMovie")) {
        // An absent setting becomes "1" and means horizontal, while text that is no number becomes
        // 0 and means vertical.
        const bool horizontal = number(setting(root, item, QStringLiteral("horizontal"), QStringLiteral("1")), 0) > 0;
        return horizontal ? QSize(image.width() / maps, image.height()) : QSize(image.width(), image.height() / maps);
    }
    // The frames are stacked from top to bottom: an image of 32 by 320 with 10 maps gives 32 by
    // 32.
    if (type == QLatin1String("QGuiKnob") || type == QLatin1String("ZuGuiPanKnob"))
        return QSize(image.width(), image.height() / maps);
    if (type == QLatin1String("QColorPicker"))
        return settingSize(root, item, 0, 0);
    if (type == QLatin1String("ZuGuiColorButton"))
        return settingSize(root, item, 100, 100);
    if (type == QLatin1String("QGuiLabel") || type == QLatin1String("QBackgroundLabel")
        || type == QLatin1String("QGuiValueLabel") || type == QLatin1String("QLabelOptionMenu")) {
        const QSize size = settingSize(root, item, 60, 20);
        if (image.isEmpty())
            return size;
        // The image decides the width even when a width is set. For an image of 120 by 30, no
        // height setting gives 120 by 20 from the default, and a height of 0 gives 120 by 30.
        return size.height() < 1 ? image : QSize(image.width(), size.height());
    }
    // A default QSize is -1 by -1, which itemRect recognises as invalid.
    return QSize();
}

} // namespace

QDomElement panelElement(QString* error)
{
    // Elements need their document alive: it is read once and kept.
    static QDomDocument document(QStringLiteral("panel"));
    // When the file could not be opened the document stays empty, so the next call tries again.
    if (document.documentElement().isNull()) {
        // The skin's path lies in the Qt resources, so the bundle is registered before the file is
        // opened.
        registerResourceBundle();
        QFile file(QString::fromLatin1(kSkinPath));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the skin is not in the bundle");
            return QDomElement();
        }
        QString message;
        int line = 0;
        if (!document.setContent(file.readAll(), false, &message, &line)) {
            *error = QStringLiteral("line %1: %2").arg(line).arg(message);
            return QDomElement();
        }
    }
    const QDomElement panel = document.documentElement().firstChildElement(QStringLiteral("ZuGuiPanel"));
    if (panel.isNull())
        *error = QStringLiteral("no ZuGuiPanel element");
    return panel;
}

QDomElement loadedSkin()
{
    QString error;
    const QDomElement root = panelElement(&error);
    // The failure does not end the test, which goes on with a null root and finds no elements in
    // it.
    if (root.isNull())
        ADD_FAILURE() << error.toStdString();
    return root;
}

QVector<QDomElement> elements(const QDomElement& parent, const QString& tag)
{
    QVector<QDomElement> found;
    const QDomNodeList nodes = parent.elementsByTagName(tag);
    for (int i = 0; i < nodes.size(); ++i)
        found.append(nodes.at(i).toElement());
    return found;
}

QDomElement panelObject(const QDomElement& root, const QString& name)
{
    for (const QDomElement& object : elements(root, QStringLiteral("object")))
        if (object.attribute(QStringLiteral("name")) == name)
            return object;
    return QDomElement();
}

QImage bundleImage(const QString& name)
{
    // An image can be asked for before panelElement has run, so the bundle is registered here as
    // well.
    registerResourceBundle();
    if (name.isEmpty())
        return QImage();
    return QImage(QString::fromLatin1(kImagePrefix) + name);
}

QString setting(const QDomElement& root, const QDomElement& item, const QString& name, const QString& fallback)
{
    // Presence decides, not content: an empty attribute on the item still hides the template's.
    if (item.hasAttribute(name))
        return item.attribute(name);
    const QDomElement guiObject = templateFor(root, item.attribute(QStringLiteral("type")));
    if (guiObject.hasAttribute(name))
        return guiObject.attribute(name);
    return fallback;
}

QString itemType(const QDomElement& root, const QDomElement& item)
{
    const QString type = item.attribute(QStringLiteral("type"));
    const QDomElement guiObject = templateFor(root, type);
    // The lookup goes one step only; the template's type is not itself looked up as a template.
    return guiObject.isNull() ? type : guiObject.attribute(QStringLiteral("type"));
}

QRect itemRect(const QDomElement& root, const QDomElement& item)
{
    const QSize size = itemSize(root, item);
    if (!size.isValid())
        return QRect();
    // The position comes from the item alone, so an x or y on its template has no effect.
    return QRect(QPoint(number(item.attribute(QStringLiteral("x")), 0), number(item.attribute(QStringLiteral("y")), 0)),
                 size);
}

} // namespace skintest
