#include "plugins/zupluginlistbase.h"

#include "framework/zuutilities.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

} // namespace

ZuPluginListBase::ZuPluginListBase(const QString& name)
    : m_name(name),
      m_folder(appDataPath64()),
      m_document(new QDomDocument(name))
{
    const QString path = filePath();
    if (!m_name.isEmpty() && QFileInfo::exists(path)) {
        if (load(path))
            return;
        setAside(path);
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
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(m_document->toString(kIndentation).toUtf8());
    return file.commit();
}

bool ZuPluginListBase::load(const QString& path)
{
    QByteArray text;
    if (!readRegularFile(path, kMaxCatalogueBytes, &text) || !xmlNestingWithin(text, kMaxCatalogueDepth))
        return false;
    if (!m_document->setContent(text))
        return false;
    return !m_document->firstChildElement(m_name).isNull();
}

void ZuPluginListBase::setAside(const QString& path)
{
    const QString aside = setAsidePath();
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        qWarning("The plug-in catalogue %s cannot be read and cannot be kept aside", qPrintable(path));
    else
        qWarning("The plug-in catalogue %s cannot be read; kept as %s", qPrintable(path), qPrintable(aside));
}

void ZuPluginListBase::startDocument()
{
    *m_document = QDomDocument(m_name);
    m_document->appendChild(m_document->createElement(m_name));
}
