#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The request table as text: one line per request code with its tag and
// payload template. The build enciphers it for the client; the service
// reads it to tell requests apart and to know each payload's fields.
class CloudRequestTable
{
public:
    static constexpr int kRequestCount = 52;

    struct Entry
    {
        int code = -1;
        QString tag;
        QString payloadTemplate;
        // Element that holds each placeholder, in placeholder order.
        QStringList fields;
    };

    // Reads the table; false with the first problem in error.
    bool parse(const QByteArray& text, QString* error);
    bool load(const QString& path, QString* error);

    // Null for an unknown code or tag.
    const Entry* byCode(int code) const;
    const Entry* byTag(const QString& tag) const;
    const QVector<Entry>& entries() const;

    // Distinct placeholders (%1 to %99) of a template.
    static int placeholderCount(const QString& payloadTemplate);
    // Names the envelope and the reply frame use; no tag may take one.
    static bool isFrameName(const QString& name);

private:
    QVector<Entry> m_entries;
    QHash<QString, int> m_codeByTag;
};
