#pragma once

#include <QString>
#include <QXmlStreamWriter>

// Names of the node document format that readers outside the node classes
// (such as the local cloud service) need: every node element holds one
// "properties" element whose attributes carry the node's own fields.
namespace ZuNodeFormat {

constexpr char kPropertiesTag[] = "properties";
constexpr char kClassNameAttribute[] = "className";
constexpr char kNameAttribute[] = "name";
constexpr char kOwnerAttribute[] = "owner";
constexpr char kOwnerIdAttribute[] = "ownerID";

// Writes element text so that it reads back as it was: a carriage return
// written as it is reads back as a line feed.
inline void writeText(QXmlStreamWriter& xml, const QString& text)
{
    int from = 0;
    for (int at = text.indexOf(QLatin1Char('\r')); at >= 0; at = text.indexOf(QLatin1Char('\r'), from)) {
        xml.writeCharacters(text.mid(from, at - from));
        xml.writeEntityReference(QStringLiteral("#13"));
        from = at + 1;
    }
    xml.writeCharacters(from == 0 ? text : text.mid(from));
}

} // namespace ZuNodeFormat
