/*
 * Fills one reader either by load, in place, or by takeRead, from a finished read, and keeps the
 * loaded flag and length in step with it.
 */
#include "midi/zumidifile.h"

ZuMidiFile::ZuMidiFile(const QString& path, ZuObject* owner)
    : ZuMediaFile(path, kMidi, owner)
{
}

ZuMidiFile::~ZuMidiFile() = default;

bool ZuMidiFile::load()
{
    if (m_loaded)
        return true;
    m_reader.clear();
    if (!m_reader.read(fileName()))
        return false;
    m_length = m_reader.length();
    m_loaded = true;
    return true;
}

bool ZuMidiFile::isValid()
{
    return headerValid();
}

double ZuMidiFile::length() const
{
    return m_length;
}

void ZuMidiFile::close()
{
    ZuMediaFile::close();
    // Frees the events but leaves the reader's header flag, so isValid can still answer true after
    // close.
    m_reader.clear();
    m_loaded = false;
    m_length = 0.0;
}

QList<ZuMidiEvent*> ZuMidiFile::events()
{
    return m_loaded ? m_reader.events() : QList<ZuMidiEvent*>();
}

void ZuMidiFile::takeRead(ZuMidiFileReader& reader, bool read)
{
    // Frees this file's earlier events first, then swaps in the other reader's, leaving that one
    // empty.
    m_reader.takeFrom(reader);
    m_loaded = read;
    m_length = read ? m_reader.length() : 0.0;
    // The error text survives this, so readError still tells the reason.
    if (!read)
        m_reader.clear();
}

bool ZuMidiFile::headerValid() const
{
    return m_reader.headerValid();
}
