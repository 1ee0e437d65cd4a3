#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <mutex>

// What the service did with each request, for test assertions and the
// console. Entries never hold a password digest, a session id or a
// storage token: payload fields are redacted before they get here.
class CloudRequestLog
{
public:
    struct Entry
    {
        // "service" or "storage".
        QString listener;
        // Request tag, or "GET"/"PUT" on the storage listener.
        QString request;
        // "none", "valid user <id>" or "invalid".
        QString session;
        // "name=value" per payload field, redacted.
        QStringList fields;
        // Per part of a multipart post: "name filename content-type".
        QStringList parts;
        qint64 contentBytes = 0;
        int httpStatus = 0;
        // "success", "error: <text>", a fault's name or a refusal.
        QString outcome;

        QString toText() const;
    };

    // Payload field texts as they may be logged.
    static QString redactField(const QString& name, const QString& value);

    void add(const Entry& entry);
    QVector<Entry> entries() const;
    // Every entry as one line of text.
    QString text() const;
    void clear();
    // Called with each new entry's line (the executable prints them).
    void setEcho(std::function<void(const QString&)> echo);

private:
    mutable std::mutex m_mutex;
    QVector<Entry> m_entries;
    std::function<void(const QString&)> m_echo;
};
