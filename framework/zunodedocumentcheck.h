#pragma once

#include "framework/zunodedocument.h"
#include "framework/zunodeformat.h"

#include <QByteArray>
#include <QString>
#include <QStringRef>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

// The node document reader's first pass, token by token: elements no
// deeper than kMaxElementDepth, node elements no deeper than kMaxNodeDepth.
// A node element is known by its tag or, for other tags, once its first
// properties element names a class. Before it, scanText looks at the bytes
// for what the XML reader would parse in more than linear time. Header
// only, so readers outside the model (the local cloud service) refuse
// exactly what the model refuses.
class ZuNodeDocumentCheck
{
public:
    // A start tag with more than kMaxAttributes attributes: its place among
    // the document's start tags (0 for the root), and the bytes of its
    // attributes past the cap, from the end of the last one within it to
    // the tag's closing "/>" or ">".
    struct WideTag
    {
        int ordinal = 0;
        int attributesFrom = 0;
        int attributesTo = 0;
    };

    // A linear scan of the bytes, before an XML reader parses them: false
    // when a start tag holds more than kMaxAttributes attributes (the reader
    // compares each with the others), when the text is in an encoding other
    // than UTF-8 or its single-byte subsets (where the scan would not see
    // the tags the reader sees), or when a document type declares entities
    // or attribute lists (which add elements and attributes the bytes do
    // not show). With wide given, every wide start tag is listed there and
    // the scan goes on past them; the text counts as scanned when they are
    // its only fault.
    static bool scanText(const QByteArray& text, QString* error, QVector<WideTag>* wide = nullptr)
    {
        TextScan scan(text, wide);
        const bool within = scan.run();
        if (error)
            *error = scan.error();
        return within;
    }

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
    // The byte scan behind scanText. Inside markup only ASCII counts, and
    // in UTF-8 no byte of another character is ASCII.
    class TextScan
    {
    public:
        TextScan(const QByteArray& text, QVector<WideTag>* wide)
            : m_data(text.constData())
            , m_size(text.size())
            , m_wide(wide)
        {
        }

        bool run()
        {
            if (!plainEncoding())
                return false;
            while (m_at < m_size) {
                const char* open = static_cast<const char*>(std::memchr(m_data + m_at, '<', size_t(m_size - m_at)));
                if (!open)
                    break;
                m_at = int(open - m_data) + 1;
                if (!markup())
                    return false;
            }
            return true;
        }

        QString error() const { return m_error; }

    private:
        static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        bool startsWith(const char* literal) const
        {
            const int length = int(std::strlen(literal));
            return m_size - m_at >= length && std::memcmp(m_data + m_at, literal, size_t(length)) == 0;
        }

        // Moves past the literal's next occurrence, or to the end.
        void skipPast(const char* literal)
        {
            const int found = QByteArray::fromRawData(m_data, m_size).indexOf(literal, m_at);
            m_at = found < 0 ? m_size : found + int(std::strlen(literal));
        }

        // UTF-8 as the reader takes it: no UTF-16 or UTF-32 by the first
        // bytes, and a declaration naming no encoding but UTF-8 or, without
        // a byte order mark, a single-byte subset of it.
        bool plainEncoding()
        {
            if (m_size >= 2 && (m_data[0] == 0 || m_data[1] == 0 || uchar(m_data[0]) >= 0xfe))
                return refuse(QStringLiteral("a text in UTF-16 or UTF-32"));
            const bool mark = m_size >= 3 && std::memcmp(m_data, "\xef\xbb\xbf", 3) == 0;
            m_at = mark ? 3 : 0;
            if (!startsWith("<?xml") || m_size - m_at <= 5 || !isSpace(m_data[m_at + 5]))
                return true;
            const int end = QByteArray::fromRawData(m_data, m_size).indexOf("?>", m_at);
            const QByteArray declaration =
                QByteArray::fromRawData(m_data + m_at + 5, (end < 0 ? m_size : end) - m_at - 5);
            // Every pseudo-attribute, as "name = 'value'".
            for (int at = 0; at < declaration.size();) {
                while (at < declaration.size() && isSpace(declaration.at(at)))
                    ++at;
                const int name = at;
                while (at < declaration.size() && !isSpace(declaration.at(at)) && declaration.at(at) != '=')
                    ++at;
                const QByteArray key = declaration.mid(name, at - name);
                while (at < declaration.size() && (isSpace(declaration.at(at)) || declaration.at(at) == '='))
                    ++at;
                if (at >= declaration.size() || (declaration.at(at) != '"' && declaration.at(at) != '\''))
                    break;
                const int close = declaration.indexOf(declaration.at(at), at + 1);
                const QByteArray value = declaration.mid(at + 1, close < 0 ? -1 : close - at - 1).toLower();
                at = close < 0 ? declaration.size() : close + 1;
                if (key != "encoding" || value == "utf-8" || value == "utf8")
                    continue;
                const bool subset = value == "us-ascii" || value == "ascii" || value == "iso-8859-1" || value == "latin1";
                if (mark || !subset)
                    return refuse(QStringLiteral("a text in the encoding \"%1\"").arg(QString::fromLatin1(value.left(64))));
            }
            return true;
        }

        // The markup after a "<".
        bool markup()
        {
            if (startsWith("!--")) {
                m_at += 3;
                skipPast("-->");
            } else if (startsWith("![CDATA[")) {
                skipPast("]]>");
            } else if (startsWith("!")) {
                return declaration();
            } else if (startsWith("?")) {
                skipPast("?>");
            } else if (startsWith("/")) {
                skipPast(">");
            } else {
                return startTag();
            }
            return true;
        }

        bool startTag()
        {
            const int ordinal = m_tags++;
            while (m_at < m_size && !isSpace(m_data[m_at]) && m_data[m_at] != '/' && m_data[m_at] != '>')
                ++m_at;
            const int name = m_at;
            int from = -1;
            int attributes = 0;
            while (m_at < m_size) {
                const char c = m_data[m_at];
                if (c == '"' || c == '\'') {
                    const void* close = std::memchr(m_data + m_at + 1, c, size_t(m_size - m_at - 1));
                    m_at = close ? int(static_cast<const char*>(close) - m_data) + 1 : m_size;
                    if (attributes == kMaxAttributes && from < 0)
                        from = m_at;
                    continue;
                }
                if (c == '>' || c == '<')
                    break;
                attributes += c == '=' ? 1 : 0;
                ++m_at;
            }
            if (attributes <= kMaxAttributes)
                return true;
            if (m_error.isEmpty())
                m_error = QStringLiteral("an element with more than %1 attributes (byte %2)").arg(kMaxAttributes).arg(name);
            if (!m_wide)
                return false;
            from = from < 0 ? name : from;
            int to = m_at;
            if (to > from && m_data[to - 1] == '/')
                --to;
            m_wide->append({ordinal, from, to});
            return true;
        }

        // "<!DOCTYPE" and the like: declarations of entities or attribute
        // lists in the internal subset are refused.
        bool declaration()
        {
            int subset = 0;
            while (m_at < m_size) {
                const char c = m_data[m_at];
                if (c == '"' || c == '\'') {
                    const void* close = std::memchr(m_data + m_at + 1, c, size_t(m_size - m_at - 1));
                    m_at = close ? int(static_cast<const char*>(close) - m_data) + 1 : m_size;
                    continue;
                }
                ++m_at;
                if (c == '[') {
                    ++subset;
                } else if (c == ']') {
                    subset = std::max(0, subset - 1);
                } else if (c == '>' && subset == 0) {
                    return true;
                } else if (c == '<' && subset > 0) {
                    if (startsWith("!--")) {
                        skipPast("-->");
                    } else if (startsWith("?")) {
                        skipPast("?>");
                    } else if (startsWith("!ENTITY") || startsWith("!ATTLIST")) {
                        return refuse(QStringLiteral("a document type declaring entities or attribute lists"));
                    }
                }
            }
            return true;
        }

        bool refuse(const QString& why)
        {
            m_error = why;
            return false;
        }

        const char* m_data;
        int m_size;
        QVector<WideTag>* m_wide;
        int m_at = 0;
        int m_tags = 0;
        QString m_error;
    };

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
