#include "controls/zuguipanel.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QFile>

namespace {
const QString kPanelElement = QStringLiteral("ZuGuiPanel");
const QString kObjectElement = QStringLiteral("object");
const QString kNameAttribute = QStringLiteral("name");

// The first skin file any panel read, kept for the rest of the process.
QString s_cachedFileName;
QByteArray s_cachedContent;
} // namespace

ZuGuiPanel::ZuGuiPanel(IGuiPanelItemHandler* handler, QWidget* parent, Qt::WindowFlags flags,
                       ZuObject* owner)
    : QWidget(parent, flags), ZuObject(QStringLiteral("ZuGuiPanel"), owner), m_handler(handler)
{
    hide();
}

ZuGuiPanel::~ZuGuiPanel() = default;

bool ZuGuiPanel::buildFromFile(const QString& fileName, const QString& panelName, bool show)
{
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

bool ZuGuiPanel::buildFromSkin(const QByteArray& content, const QString& panelName, bool show)
{
    if (content.isEmpty())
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

    bool found = false;
    const QDomNodeList objects = panelElement.elementsByTagName(kObjectElement);
    for (int i = 0; i < objects.count() && !found; ++i)
        found = objects.at(i).toElement().attribute(kNameAttribute) == panelName;

    // The panel reaches from its origin to the far edges of its children.
    const QRect children = childrenRect();
    m_designSize = children.isValid() ? QSize(children.x() + children.width(), children.y() + children.height()) : QSize(0, 0);
    setFixedSize(m_designSize);
    if (show)
        this->show();
    return found;
}

ZuGuiPanel* ZuGuiPanel::buildPanel(IGuiPanelItemHandler* handler, const QString& fileName,
                                   const QString& panelName)
{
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
}
