#pragma once

#include "framework/zunodedocument.h"
#include "framework/zunodeformat.h"

#include <QString>
#include <QStringRef>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>

// The node document reader's first pass, token by token: elements no
// deeper than kMaxElementDepth, node elements no deeper than kMaxNodeDepth.
// A node element is known by its tag or, for other tags, once its first
// properties element names a class. Header only, so readers outside the
// model (the local cloud service) refuse exactly what the model refuses.
class ZuNodeDocumentCheck
{
public:
    // The form of the element tags the text is read in (see classNameTags
    // and nodeElementTag).
    ZuNodeDocumentCheck(bool classNameTags, const QString& elementTag)
        : m_classNameTags(classNameTags)
        , m_elementTag(elementTag)
    {
    }

    // Takes the reader's current token; false once the text nests too deeply.
    bool take(const QXmlStreamReader& xml)
    {
        if (m_tooDeep)
            return false;
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement:
            return startElement(xml);
        case QXmlStreamReader::EndElement:
            if (!m_levels.isEmpty())
                m_levels.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (m_levels.size() == 1 && m_classNameTags && (xml.isCDATA() || !xml.isWhitespace()))
                m_topDecided = true;
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            if (m_levels.size() == 1 && m_classNameTags)
                m_topDecided = true;
            break;
        default:
            break;
        }
        return true;
    }

    // Why the text was refused, with its place.
    QString errorText() const { return m_error; }

    // Whether a child element of the root is the top node element: with
    // class-name tags off the first one of the node tag, with them on the
    // root's first child node when that is an element. Once decided, no
    // other is.
    static bool isTopNodeElement(bool& decided, bool classNameTags, const QStringRef& tag, const QString& elementTag)
    {
        if (decided)
            return false;
        if (classNameTags || tag == elementTag) {
            decided = true;
            return true;
        }
        return false;
    }

    static QString positionText(const QXmlStreamReader& xml)
    {
        return QStringLiteral(" (line %1, column %2)").arg(xml.lineNumber()).arg(xml.columnNumber());
    }

private:
    struct Level
    {
        int chain;
        // Whether a properties child may still make it a node element.
        bool open;
    };

    bool startElement(const QXmlStreamReader& xml)
    {
        const int n = m_levels.size();
        if (n >= kMaxElementDepth)
            return refuse(QStringLiteral("elements nested deeper than %1").arg(kMaxElementDepth), xml);
        const QStringRef tag = xml.qualifiedName();
        Level level{0, false};
        if (n == 1) {
            if (isTopNodeElement(m_topDecided, m_classNameTags, tag, m_elementTag))
                level.chain = 1;
        } else if (n > 1) {
            Level& parent = m_levels[n - 1];
            if (parent.open && tag == QLatin1String(ZuNodeFormat::kPropertiesTag)) {
                parent.open = false;
                if (!xml.attributes().value(QLatin1String(ZuNodeFormat::kClassNameAttribute)).isEmpty())
                    parent.chain = m_levels[n - 2].chain + 1;
            }
            if (parent.chain > 0) {
                if (!m_classNameTags && tag == m_elementTag)
                    level.chain = parent.chain + 1;
                else
                    level.open = true;
            }
            if (std::max(parent.chain, level.chain) > kMaxNodeDepth)
                return refuse(QStringLiteral("node elements nested deeper than %1").arg(kMaxNodeDepth), xml);
        }
        m_levels.append(level);
        return true;
    }

    bool refuse(const QString& why, const QXmlStreamReader& xml)
    {
        m_tooDeep = true;
        m_error = why + positionText(xml);
        return false;
    }

    bool m_classNameTags;
    QString m_elementTag;
    QVector<Level> m_levels;
    bool m_topDecided = false;
    bool m_tooDeep = false;
    QString m_error;
};
