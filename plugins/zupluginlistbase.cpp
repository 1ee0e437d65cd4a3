#include "plugins/zupluginlistbase.h"

#include "framework/zuutilities.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <QtDebug>

namespace {

// A catalogue of many thousand modules stays far below this.
constexpr qint64 kMaxCatalogueBytes = 64 * 1024 * 1024;
// Root, module, sub-module, child: four levels; anything far deeper is no
// catalogue and must not reach the recursive DOM reader.
constexpr int kMaxCatalogueDepth = 32;
constexpr int kIndentation = 1;
const QString kSuffix = QStringLiteral(".xml");
const QString kSetAsideSuffix = QStringLiteral(".bad");

// Whether the document reader takes a name back, as an element's or as an
// attribute's: the stream reader lets through names it refuses (U+00B7
// inside one, for example), and one of them saved would make the whole
// catalogue unreadable.
enum class NameUse
{
    Element,
    Attribute
};

bool readsBack(NameUse use, const QString& name, QHash<QString, bool>* checked)
{
    const auto found = checked->constFind(name);
    if (found != checked->cend())
        return found.value();
    QDomDocument probe;
    bool taken = false;
    if (use == NameUse::Element) {
        taken = probe.setContent(QLatin1Char('<') + name + QStringLiteral("/>"))
                && probe.documentElement().tagName() == name;
    } else {
        taken = probe.setContent(QStringLiteral("<a ") + name + QStringLiteral("=\"\"/>"))
                && probe.documentElement().hasAttribute(name);
    }
    checked->insert(name, taken);
    return taken;
}

} // namespace

ZuPluginListBase::ZuPluginListBase(const QString& name)
    : m_name(name),
      m_folder(appDataPath64()),
      m_document(new QDomDocument(name))
{
    const QString path = filePath();
    if (!m_name.isEmpty() && QFileInfo::exists(path)) {
        const Reading reading = load(path);
        if (reading == Reading::Whole)
            return;
        setAside(path);
        if (reading == Reading::Salvaged)
            return;
    }
    startDocument();
}

ZuPluginListBase::~ZuPluginListBase()
{
    save();
    delete m_document;
}

QString ZuPluginListBase::filePath() const
{
    return m_folder + QLatin1Char('/') + m_name + kSuffix;
}

QString ZuPluginListBase::setAsidePath() const
{
    return filePath() + kSetAsideSuffix;
}

bool ZuPluginListBase::save()
{
    if (m_name.isEmpty())
        return false;
    return writeFileAtomically(filePath(), m_document->toString(kIndentation).toUtf8());
}

ZuPluginListBase::Reading ZuPluginListBase::load(const QString& path)
{
    QByteArray text;
    if (!readRegularFile(path, kMaxCatalogueBytes, &text))
        return Reading::Unreadable;
    if (xmlNestingWithin(text, kMaxCatalogueDepth) && m_document->setContent(text)
        && !m_document->firstChildElement(m_name).isNull())
        return Reading::Whole;
    return salvage(text) ? Reading::Salvaged : Reading::Unreadable;
}

bool ZuPluginListBase::salvage(const QByteArray& text)
{
    // Broken UTF-8 and characters XML refuses (an older writer let them
    // through) become U+FFFD, so one bad name costs no other entry.
    QXmlStreamReader reader(xmlSafeText(QString::fromUtf8(text)));
    reader.setNamespaceProcessing(false);
    startDocument();
    QDomElement top = m_document->firstChildElement(m_name);
    QList<QDomElement> open;
    QHash<QString, bool> elementNames;
    QHash<QString, bool> attributeNames;
    bool rooted = false;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!rooted) {
                if (reader.name() != m_name)
                    return false;
                rooted = true;
                open.append(top);
                continue;
            }
            if (open.size() >= kMaxCatalogueDepth || open.isEmpty())
                break;
            // Dropped with everything inside it.
            const QString tag = reader.name().toString();
            if (!readsBack(NameUse::Element, tag, &elementNames)) {
                reader.skipCurrentElement();
                continue;
            }
            QDomElement element = m_document->createElement(tag);
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                const QString name = attribute.qualifiedName().toString();
                if (readsBack(NameUse::Attribute, name, &attributeNames))
                    element.setAttribute(name, attribute.value().toString());
            }
            open.last().appendChild(element);
            open.append(element);
        } else if (token == QXmlStreamReader::EndElement && !open.isEmpty()) {
            open.removeLast();
        }
    }
    // An entry the fault cut short is dropped whole.
    if (open.size() > 1)
        top.removeChild(open.at(1));
    return rooted;
}

void ZuPluginListBase::setAside(const QString& path)
{
    const QString aside = setAsidePath();
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        qWarning("The plug-in catalogue %s cannot be read whole and cannot be kept aside", qPrintable(path));
    else
        qWarning("The plug-in catalogue %s cannot be read whole; kept as %s, its readable entries kept",
                 qPrintable(path), qPrintable(aside));
}

void ZuPluginListBase::startDocument()
{
    *m_document = QDomDocument(m_name);
    m_document->appendChild(m_document->createElement(m_name));
}
