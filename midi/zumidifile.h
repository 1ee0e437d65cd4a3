#pragma once

#include "audio/files/zumediafile.h"
#include "midi/zumidifilereader.h"

#include <QList>

class ZuMidiEvent;

// A Standard MIDI File as a media file: its reader parses it on load and
// holds the events until the file is closed or destroyed.
class ZuMidiFile : public ZuMediaFile
{
    Q_OBJECT

public:
    explicit ZuMidiFile(const QString& path, ZuObject* owner = nullptr);
    ~ZuMidiFile() override;

    // Reads the file unless it is loaded; a failed load is tried again by
    // the next call.
    bool load() override;
    // Whether the reader ever accepted a header.
    bool isValid() override;
    // Seconds up to the last End of Track; 0 until loaded.
    double length() const override;
    // Also clears the reader: the file is unloaded.
    void close() override;

    // The reader's events while loaded, else none. They stay the reader's:
    // callers copy what they keep, and use none after close, another load or
    // the file's end.
    QList<ZuMidiEvent*> events();
    virtual bool headerValid() const;
    // Takes a read made elsewhere (on a worker thread) as this file's load;
    // loaded when the read found events.
    void takeRead(ZuMidiFileReader& reader, bool read);
    // Why the last load found no events; empty after one that did.
    QString readError() const { return m_reader.errorString(); }

private:
    ZuMidiFileReader m_reader;
    double m_length = 0.0;
    bool m_loaded = false;
};
