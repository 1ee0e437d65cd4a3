/*
 * Implements a note event that stores channel, pitch and velocities just as given, without a range
 * check, and prints them with the event's timing as one line.
 */
#include "simhost/simnote.h"

namespace SimHost {

SimNote::SimNote(SimLog* log, int channel, int pitch, int velocity)
    : SimEvent(log, "note", QStringLiteral("note"))
    , m_channel(channel)
    , m_pitch(pitch)
    , m_velocity(velocity)
{
    answer(Tarvik::IHostNote::iid, static_cast<Tarvik::IHostNote*>(this));
    // A second id for the same interface pointer, so a query with either id finds the note.
    answer(Tarvik::Iid::IHostNewNote, static_cast<Tarvik::IHostNote*>(this));
}

void SimNote::setChannel(std::int32_t channel)
{
    m_channel = channel;
}

void SimNote::setPitch(std::int32_t pitch)
{
    m_pitch = pitch;
}

void SimNote::setVelocity(std::int32_t velocity)
{
    m_velocity = velocity;
}

void SimNote::setReleaseVelocity(std::int32_t velocity)
{
    m_releaseVelocity = velocity;
}

QString SimNote::describe() const
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(m_channel)
        .arg(m_pitch)
        .arg(m_velocity)
        .arg(m_releaseVelocity)
        .arg(start())
        .arg(end());
}

} // namespace SimHost
