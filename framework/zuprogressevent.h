#pragma once

#include <QEvent>
#include <QString>

class ZuProgressHandler;

// One progress report on its way to the handler: a position out of a total
// and an optional text.
class ZuProgressEvent : public QEvent
{
public:
    static constexpr int kEventType = 1001;
    static constexpr qint64 kTotal = 1000;

    // Position is the reported fraction times the total.
    ZuProgressEvent(ZuProgressHandler* handler, qint64 position, const QString& text);
    // A position out of a total of the reporter's own.
    ZuProgressEvent(ZuProgressHandler* handler, qint64 position, qint64 total, const QString& text);

    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    qint64 total() const { return m_total; }
    qint64 position() const { return m_position; }
    ZuProgressHandler* handler() const { return m_handler; }
    // The report's place among its handler's reports, from 1; 0 for an
    // event that was not queued as a report.
    quint64 sequence() const { return m_sequence; }
    void setSequence(quint64 sequence) { m_sequence = sequence; }

private:
    QString m_text;
    qint64 m_total = kTotal;
    qint64 m_position = 0;
    ZuProgressHandler* m_handler = nullptr;
    quint64 m_sequence = 0;
};
