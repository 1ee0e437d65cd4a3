#pragma once

#include "audio/files/zumediafile.h"

#include <QByteArray>
#include <QList>

class ZuMidiEvent;

// A Standard MIDI File (formats 0 to 2, PPQ division) read as a list of
// channel events with times in seconds. Reads nothing until load.
class ZuMidiFile : public ZuMediaFile
{
    Q_OBJECT

public:
    explicit ZuMidiFile(const QString& path, ZuObject* owner = nullptr);
    ~ZuMidiFile() override;

    // Reads and parses the file once; later calls answer the first result.
    bool load() override;
    // Whether the last load parsed the file.
    bool isValid() override;
    // Seconds up to the last track end.
    double length() const override;

    // Parses the bytes of a file, replacing the events; false (and no
    // events) for data that is no Standard MIDI File.
    bool parse(const QByteArray& data);
    // The channel events in time order, owned by the file.
    QList<ZuMidiEvent*> events() const { return m_events; }

    // Larger files are refused without reading them.
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

private:
    void clearEvents();

    QList<ZuMidiEvent*> m_events;
    double m_length = 0.0;
    bool m_loaded = false;
    bool m_valid = false;
};
