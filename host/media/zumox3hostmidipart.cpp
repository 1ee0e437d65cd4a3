/*
 * Keeps the notes of one host MIDI part as a list of note-on and note-off events and carries them
 * to and from Standard MIDI Files. The list is filled from the host at construction and again when
 * the host flags a note change. copyFileTo writes from that list, while reloadFile goes the other
 * way and puts notes straight into the host without touching the list. Name, start, end and length
 * are not kept here but read from the host on each call.
 */
#include "host/media/zumox3hostmidipart.h"

#include "framework/zumox3ihostfactory.h"
#include "framework/zuutilities.h"
#include "host/hostapi/ihostchildenumerator.h"
#include "host/hostapi/ihosteventobject.h"
#include "host/hostapi/ihostnote.h"
#include "host/hostapi/ihostobject.h"
#include "host/hostapi/ihostprojectedit.h"
#include "host/access/hostinterface.h"
#include "host/media/hostmedia.h"
#include "host/media/izuhostmedialistener.h"
#include "host/media/zumox3hostmediapool.h"
#include "host/media/zumox3hostmidievent.h"
#include "host/media/zumox3hostmidieventsadapter.h"
#include "host/project/zumox3hostproject.h"
#include "host/media/zumox3hostprojectedit.h"
#include "midi/zumidievent.h"
#include "midi/zumidifile.h"
#include "midi/zumidifilewriter.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const char kPartName[] = "ZuMox3HostMidiPart";
constexpr std::int32_t kReleaseVelocity = 64;
// Pending change flags of a part that touch its notes.
constexpr std::int32_t kNotesChanged = 4;
constexpr std::int32_t kNoteDataChanged = 8;

} // namespace

std::int64_t readStoredUniqueId(Tarvik::FUnknown* hostObject)
{
    return readSectionId(hostObject, ZuMox3HostMidiPart::kSection, ZuMox3HostMidiPart::kUniqueIdKey);
}

ZuMox3HostMidiPart::ZuMox3HostMidiPart(Tarvik::FUnknown* hostPart, ZuMox3HostProject* hostProject,
                                       Tarvik::FUnknown* trackContext)
    : ZuMox3HostProjectNode(QString::fromLatin1(kPartName), hostProject, hostPart)
    , m_color(hostPart, trackContext)
    , m_trackContext(trackContext)
    , m_project(hostProject)
    , m_part(queryHost<Tarvik::IHostEventObject>(hostPart))
{
    setObjectName(QString::fromLatin1(kPartName));
    m_color.addColorListener(this);
    m_color.refresh();
    clearEvents();
    readEvents();
}

// The pool and the colour mirror drop this part as a listener first, so that neither calls into a
// half-destroyed object.
ZuMox3HostMidiPart::~ZuMox3HostMidiPart()
{
    if (m_project && m_project->hostMediaPool())
        m_project->hostMediaPool()->removeMediaPoolListener(this);
    m_color.removeColorListener(this);
    clearEvents();
    m_listeners.clear();
    releaseInterface(m_part);
}

// Appends to m_events without clearing it. The constructor and hostChanged call clearEvents first,
// or every note would be listed twice.
void ZuMox3HostMidiPart::readEvents()
{
    Tarvik::IHostChildEnumerator* contents = m_part ? m_part->contents() : nullptr;
    // atEnd answers with a result code: kResultOk means the end is reached, so the loop goes on
    // for any other code.
    while (contents && contents->atEnd() != Tarvik::kResultOk) {
        Tarvik::FUnknown* child = nullptr;
        // A failed step or a null child ends the walk instead of being skipped, so a failing
        // enumerator cannot keep the loop running.
        if (contents->next(&child) != Tarvik::kResultOk || !child)
            break;
        auto* note = queryHost<Tarvik::IHostNote>(child);
        auto* timing = note ? queryHost<Tarvik::IHostEventObject>(child) : nullptr;
        if (note && timing) {
            double start = 0.0;
            double end = 0.0;
            timing->getStart(m_trackContext, start);
            timing->getEnd(m_trackContext, end);
            // Cut to four bits because the channel is ORed into the low half of the status byte. A
            // host channel of 17 would become 1.
            const int channel = note->channel() & 0x0F;
            const int pitch = note->pitch();
            const int velocity = note->velocity();
            // Both events of a note are appended together, so the list runs by note and not by
            // time: a note from 0 to 4 followed by one from 1 to 2 gives the times 0, 4, 1, 2. The
            // note-off repeats the velocity of the note-on.
            m_events.append(new ZuMidiEvent(kHostNoteOn | channel, pitch, velocity, static_cast<float>(start), 0));
            m_events.append(new ZuMidiEvent(kHostNoteOff | channel, pitch, velocity, static_cast<float>(end), 0));
        }
        releaseInterface(timing);
        releaseInterface(note);
    }
    releaseInterface(contents);
}

// The part owns the events. Pointers taken earlier through events() dangle after this call, which
// hostChanged makes on a note change.
void ZuMox3HostMidiPart::clearEvents()
{
    qDeleteAll(m_events);
    m_events.clear();
}

QString ZuMox3HostMidiPart::filePath()
{
    if (!m_fileName.isEmpty())
        return m_fileName;
    // A part called "Bass/Drop" with id 12 gives "Bass_Drop_12.mid". The result follows the host's
    // name and the id until setFilePath fixes a name.
    QString base = name();
    base.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QStringLiteral("%1_%2.mid").arg(base).arg(mediaId());
}

void ZuMox3HostMidiPart::setFilePath(const QString& name)
{
    // Backslashes become slashes first, so Windows paths split too: "C:\Songs\a.mid" gives
    // "a.mid". "Songs/" has an empty last component and leaves the former name in place.
    QString last = name;
    last.replace(QLatin1Char('\\'), QLatin1Char('/'));
    last = last.section(QLatin1Char('/'), -1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return;
    m_fileName = last;
}

// The getter is a pointer to a member of the host interface, so start, end and length share one
// path and the same track context.
double ZuMox3HostMidiPart::timing(HostTimingGetter get)
{
    return readHostTiming(m_part, m_trackContext, get);
}

// No edit hook is passed here, unlike in reloadFile, which sets the times of its new notes within
// the caller's edit.
bool ZuMox3HostMidiPart::setTiming(HostTimingSetter set, double seconds)
{
    return writeHostTiming(m_part, m_trackContext, set, seconds);
}

double ZuMox3HostMidiPart::startTime()
{
    return timing(&Tarvik::IHostEventObject::getStart);
}

bool ZuMox3HostMidiPart::setStartTime(double seconds)
{
    return setTiming(&Tarvik::IHostEventObject::setStart, seconds);
}

double ZuMox3HostMidiPart::endTime()
{
    return timing(&Tarvik::IHostEventObject::getEnd);
}

bool ZuMox3HostMidiPart::setEndTime(double seconds)
{
    return setTiming(&Tarvik::IHostEventObject::setEnd, seconds);
}

double ZuMox3HostMidiPart::length()
{
    return timing(&Tarvik::IHostEventObject::getLength);
}

bool ZuMox3HostMidiPart::setLength(double seconds)
{
    return setTiming(&Tarvik::IHostEventObject::setLength, seconds);
}

QString ZuMox3HostMidiPart::name()
{
    const char16_t* text = mainInterface() ? mainInterface()->name() : nullptr;
    return text ? QString::fromUtf16(text) : QString();
}

void ZuMox3HostMidiPart::addMediaListener(IZuHostMediaListener* listener)
{
    addMediaListenerOnce(m_listeners, listener);
}

void ZuMox3HostMidiPart::removeMediaListener(IZuHostMediaListener* listener)
{
    m_listeners.removeAll(listener);
}

// Loading the file and finding the container and the hook all come before the first insert, so a
// false return leaves the host as it was. From then on the result is true, even for a file without
// notes.
bool ZuMox3HostMidiPart::reloadFile(const QString& path, IZuHostProjectEdit* edit)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    auto* file = new ZuMidiFile(path);
    if (!file->load()) {
        file->release();
        return false;
    }
    auto* context = queryHost<Tarvik::IHostEventObject>(m_trackContext);
    Tarvik::FUnknown* container = context ? context->noteContainer(mainInterface()) : nullptr;
    releaseInterface(context);
    // Null when the edit is not a ZuMox3HostProjectEdit, in which case the notes could not be
    // inserted.
    Tarvik::IHostProjectEdit* hook = ZuMox3HostProjectEdit::editHookOf(edit);
    if (!container || !hook) {
        releaseInterface(container);
        file->close();
        file->release();
        return false;
    }
    ZuMox3HostMidiEventsAdapter adapter;
    for (ZuMidiEvent* event : file->events()) {
        if (event)
            adapter.addEvent(*event);
    }
    // File times count from the start of the part, so its start is added: with a part at 10 s, a
    // file note from 1.5 to 2 s goes to 11.5 to 12 s.
    const double offset = startTime();
    ZuMox3IHostFactory* factory = ZuMox3IHostFactory::instance();
    Tarvik::IHostServices* services = factory ? factory->hostContext() : nullptr;
    while (adapter.hasEvents()) {
        ZuMox3HostMidiEvent* taken = adapter.takeNextNote();
        // Anything but a note-on is dropped. The object taken belongs to this loop in either case
        // and is deleted at its end.
        if (taken && taken->type() == kHostNoteOn) {
            Tarvik::FUnknown* made = hostObject(services, Tarvik::Iid::IHostNewNote);
            auto* note = queryHost<Tarvik::IHostNote>(made);
            auto* timing = queryHost<Tarvik::IHostEventObject>(made);
            if (note && timing) {
                note->setChannel(taken->channel());
                note->setPitch(taken->data1());
                note->setVelocity(taken->data2());
                note->setReleaseVelocity(kReleaseVelocity);
                timing->setStart(m_trackContext, offset + taken->time(), hook);
                timing->setEnd(m_trackContext, offset + taken->endTime(), hook);
                // Inserted only after pitch, velocity and times are set, so the container never
                // receives a half-filled note.
                hook->insert(container, made);
            }
            releaseInterface(timing);
            releaseInterface(note);
            releaseInterface(made);
        }
        delete taken;
    }
    file->close();
    file->release();
    releaseInterface(container);
    return true;
}

bool ZuMox3HostMidiPart::copyFileTo(const QString& target)
{
    if (target.isEmpty())
        return false;
    // Only existence is tested, so a file written earlier keeps its older notes even if the part
    // has changed since.
    if (QFileInfo::exists(target))
        return true;
    ZuMidiFileWriter writer(target);
    for (ZuMidiEvent* event : qAsConst(m_events))
        writer.addEvent(*event);
    double fileLength = 0.0;
    // Keeps silence after the last listed event: with that event at 6 s and a part of 8 s the file
    // lasts 8 s. Without events the length stays 0.
    if (!m_events.isEmpty())
        fileLength = std::max(m_events.last()->time(), endTime() - startTime());
    writer.setEndTime(fileLength);
    return writer.write();
}

bool ZuMox3HostMidiPart::isMediaIdUnique(IZuHostMedia* media)
{
    return isMediaIdUniqueIn(hostProject(), media);
}

IZuHostProject* ZuMox3HostMidiPart::hostProject()
{
    return qobject_cast<ZuMox3HostProject*>(findAncestor("ZuMox3HostProject"));
}

void ZuMox3HostMidiPart::hostChanged()
{
    if (!m_part)
        return;
    const std::int32_t flags = m_part->changeFlags();
    // The mask is 12: flags of 5 cause a re-read, flags of 3 refresh the colour only.
    if (flags & (kNotesChanged | kNoteDataChanged)) {
        clearEvents();
        readEvents();
    }
    m_color.refresh();
}

// An id already in memory wins. Otherwise a host object without the section gets a new id, and one
// with the section takes over the stored id, so a known part keeps its identity.
void ZuMox3HostMidiPart::ensureUniqueId()
{
    if (uniqueId() == 0) {
        if (!mainInterface() || !hasSection(mainInterface(), kSection))
            setUniqueId(static_cast<std::int64_t>(newUniqueId64()));
        else
            setUniqueId(readStoredUniqueId(mainInterface()));
    }
    writeUniqueId();
}

void ZuMox3HostMidiPart::writeUniqueId()
{
    // Zero stands for "no id" and is not stored.
    if (uniqueId() != 0)
        writeSectionId(mainInterface(), kSection, kUniqueIdKey, uniqueId());
}

void ZuMox3HostMidiPart::colorChanged()
{
    tellMediaColorChanged(m_listeners, this);
}
