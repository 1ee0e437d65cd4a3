#include "framework/zuvaluecontainer.h"

#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "framework/zunode.h"

#include <QCoreApplication>
#include <QWidget>

namespace {
// Written with the general notation of 6 significant digits.
constexpr int kValueDecimals = 0;
constexpr double kMissingValue = 0.0;
const QString kPanelFileSuffix = QStringLiteral(".xml");

// Plain GUI-thread counter of constructed containers.
int s_nextContainerNumber = 1;

ZuValueContainer::PanelBuilder& panelBuilder()
{
    static ZuValueContainer::PanelBuilder builder;
    return builder;
}

// A node name can come from another user's document: as part of a file
// name it must stay a plain name in the working folder.
bool isPlainFileName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}
} // namespace

ZuValueContainer::ZuValueContainer(ZuNode* ownerNode)
    : ZuValueBaseContainer(ownerNode), m_ownerNode(ownerNode),
      m_containerNumber(s_nextContainerNumber++)
{
}

ZuValueContainer::~ZuValueContainer()
{
    // The panel refers to this container as its handler: it goes now, not
    // later from the event loop.
    QWidget* openPanel = m_panel.data();
    closePanel();
    delete openPanel;
    m_ownerNode = nullptr;
    deleteValues();
}

QGuiValue* ZuValueContainer::valueById(int id)
{
    return ZuValueBaseContainer::valueById(id);
}

QGuiValue* ZuValueContainer::valueByName(const QString& name, int)
{
    for (QGuiValue* value : values()) {
        if (value && value->name() == name)
            return value;
    }
    return nullptr;
}

bool ZuValueContainer::writeValues(QDomElement&, QDomElement& properties)
{
    if (!m_ownerNode)
        return true;
    for (QGuiValue* value : values()) {
        if (value && value->isPersistent())
            m_ownerNode->writeDoubleAttribute(properties, value->name(), value->value(), kValueDecimals);
    }
    return true;
}

bool ZuValueContainer::readValues(const QDomElement&, const QDomElement& properties)
{
    if (!m_ownerNode)
        return true;
    // Values the owner changes while it hears them are read all the same.
    const QList<QGuiValue*> list = values();
    for (QGuiValue* value : list) {
        if (value)
            value->setValue(m_ownerNode->readDoubleAttribute(properties, value->name(), kMissingValue));
    }
    return true;
}

void ZuValueContainer::openPanel()
{
    if (m_panelFromNodeFile)
        openPanelFile(QString());
    else
        openPanelFile(imagePath(QCoreApplication::applicationName() + kPanelFileSuffix));
}

void ZuValueContainer::openPanelFile(const QString& fileName)
{
    if (!m_ownerNode)
        return;
    const QString nodeName = m_ownerNode->nodeName();
    const QString className = m_ownerNode->ZuObject::name();
    QString file = fileName;
    bool confined = true;
    if (file.isEmpty()) {
        confined = isPlainFileName(nodeName);
        file = nodeName + kPanelFileSuffix;
    }

    closePanel();
    if (!confined || !panelBuilder())
        return;
    QWidget* panel = panelBuilder()(this, file, nodeName);
    if (!panel)
        panel = panelBuilder()(this, file, className);
    if (!panel)
        return;
    m_panel = panel;
    // Closing the window ends the panel; the guarded pointer notices.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowTitle(nodeName);
    panel->show();
}

bool ZuValueContainer::panelFromNodeFile() const
{
    return m_panelFromNodeFile;
}

void ZuValueContainer::setPanelFromNodeFile(bool fromNodeFile)
{
    m_panelFromNodeFile = fromNodeFile;
}

void ZuValueContainer::closePanel()
{
    if (m_panel)
        m_panel->close();
    m_panel = nullptr;
}

QWidget* ZuValueContainer::panel() const
{
    return m_panel.data();
}

void ZuValueContainer::setPanelBuilder(PanelBuilder builder)
{
    panelBuilder() = std::move(builder);
}

void ZuValueContainer::setContainerNumber(int number)
{
    m_containerNumber = number;
}

int ZuValueContainer::containerNumber() const
{
    return m_containerNumber;
}

void ZuValueContainer::updateAllValues()
{
    const QList<QGuiValue*> list = values();
    for (QGuiValue* value : list) {
        if (value)
            value->applyValue(value->value());
    }
}

ZuNode* ZuValueContainer::ownerNode() const
{
    return m_ownerNode.data();
}
