/*
 * Simulates audio events, parts and track contexts with one class. The timing calls work on a
 * single start and end in seconds, from which the length is derived, so a change through one
 * setter shows in the other getters. Colours are stored by context, while the clip and the track
 * are held by reference until replaced or destroyed. Interface calls are logged before their
 * arguments are checked, so refused calls appear in the log too.
 */
#include "simhost/simevent.h"

#include "simhost/simattributelist.h"
#include "simhost/simclip.h"

namespace SimHost {

namespace {

const QString kEventObjectInterface = QStringLiteral("IHostEventObject");
const QString kAudioEventInterface = QStringLiteral("IHostAudioEvent");

QString titleOf(Tarvik::FUnknown* object)
{
    // The log can tell three cases apart: a node gives its title, another object reads foreign,
    // and a null pointer reads null.
    auto* node = dynamic_cast<SimNode*>(object);
    return node ? node->title() : object ? QStringLiteral("foreign") : QStringLiteral("null");
}

QString timingArguments(Tarvik::FUnknown* context, double seconds, Tarvik::FUnknown* edit)
{
    // A context titled Drums, 2.5 seconds and an edit give "Drums 2.5 edit"; without an edit the
    // text ends after the number.
    return QStringLiteral("%1 %2%3").arg(titleOf(context)).arg(seconds).arg(edit ? QStringLiteral(" edit") : QString());
}

} // namespace

SimEvent::SimEvent(SimLog* log, const QByteArray& type, const QString& title, SimNode* track)
    : SimNode(log, type, title)
    , m_track(track)
{
    answer(Tarvik::IHostEventObject::iid, static_cast<Tarvik::IHostEventObject*>(this));
    answer(Tarvik::IHostAudioEvent::iid, static_cast<Tarvik::IHostAudioEvent*>(this));
    answer(Tarvik::IHostPartNaming::iid, static_cast<Tarvik::IHostPartNaming*>(this));
    // A part is what the host makes for the creation id.
    if (type == "part")
        answer(Tarvik::Iid::IHostNewMidiPart, static_cast<Tarvik::IHostEventObject*>(this));
    // This reference keeps the track alive for as long as the event, and the destructor gives it
    // back.
    if (m_track)
        m_track->addRef();
}

SimEvent::~SimEvent()
{
    if (m_clip)
        m_clip->release();
    if (m_track)
        m_track->release();
}

void SimEvent::setHostClip(SimClip* clip)
{
    // The new clip is referenced before the old one is released, so passing the clip already held
    // is harmless. Null just lets the old one go.
    if (clip)
        clip->addRef();
    if (m_clip)
        m_clip->release();
    m_clip = clip;
}

Tarvik::tresult SimEvent::getColor(Tarvik::FUnknown* context, std::uint32_t& color)
{
    logCall(kEventObjectInterface, QStringLiteral("getColor"), titleOf(context));
    if (!m_colorsOn)
        return Tarvik::kResultFalse;
    // The key is the pointer itself, so a colour is found only through the same FUnknown pointer
    // it was set with. A context without an entry gets the default, and nothing is stored for it.
    color = m_colors.value(context, kDefaultColor);
    return Tarvik::kResultOk;
}

Tarvik::tresult SimEvent::setColor(Tarvik::FUnknown* context, std::uint32_t color)
{
    logCall(kEventObjectInterface, QStringLiteral("setColor"), QString::number(color, 16).toUpper());
    // Switching colours off refuses the change but keeps the stored ones, which show again once
    // colours are back on.
    if (!m_colorsOn)
        return Tarvik::kResultFalse;
    m_colors.insert(context, color);
    return Tarvik::kResultOk;
}

Tarvik::FUnknown* SimEvent::containerOf(Tarvik::FUnknown*)
{
    logCall(kEventObjectInterface, QStringLiteral("containerOf"));
    return nullptr;
}

Tarvik::tresult SimEvent::getStart(Tarvik::FUnknown* context, double& seconds)
{
    logCall(kEventObjectInterface, QStringLiteral("getStart"), titleOf(context));
    seconds = m_start;
    return Tarvik::kResultOk;
}

Tarvik::tresult SimEvent::setStart(Tarvik::FUnknown* context, double seconds, Tarvik::FUnknown* edit)
{
    logCall(kEventObjectInterface, QStringLiteral("setStart"), timingArguments(context, seconds, edit));
    // The event keeps its length.
    m_end += seconds - m_start;
    // The start may change only after the end has moved, because the shift is measured from the
    // old start. An event from 2 to 6 moved to 5 shifts by 3 and ends at 9.
    m_start = seconds;
    return Tarvik::kResultOk;
}

Tarvik::tresult SimEvent::getEnd(Tarvik::FUnknown* context, double& seconds)
{
    logCall(kEventObjectInterface, QStringLiteral("getEnd"), titleOf(context));
    seconds = m_end;
    return Tarvik::kResultOk;
}

Tarvik::tresult SimEvent::setEnd(Tarvik::FUnknown* context, double seconds, Tarvik::FUnknown* edit)
{
    logCall(kEventObjectInterface, QStringLiteral("setEnd"), timingArguments(context, seconds, edit));
    // An end equal to the start is accepted and gives length 0; an earlier one is refused and the
    // timing stays as it was.
    if (seconds < m_start)
        return Tarvik::kInvalidArgument;
    m_end = seconds;
    return Tarvik::kResultOk;
}

Tarvik::tresult SimEvent::setOffset(Tarvik::FUnknown* context, double seconds, Tarvik::FUnknown* edit)
{
    logCall(kEventObjectInterface, QStringLiteral("setOffset"), timingArguments(context, seconds, edit));
    // The offset is stored on its own and moves neither start nor end.
    m_offset = seconds;
    return Tarvik::kResultOk;
}

Tarvik::tresult SimEvent::getLength(Tarvik::FUnknown* context, double& seconds)
{
    logCall(kEventObjectInterface, QStringLiteral("getLength"), titleOf(context));
    seconds = m_end - m_start;
    return Tarvik::kResultOk;
}

Tarvik::tresult SimEvent::setLength(Tarvik::FUnknown* context, double seconds, Tarvik::FUnknown* edit)
{
    logCall(kEventObjectInterface, QStringLiteral("setLength"), timingArguments(context, seconds, edit));
    if (seconds < 0.0)
        return Tarvik::kInvalidArgument;
    // The start stays and the end follows: start 2 and length 1.5 give end 3.5.
    m_end = m_start + seconds;
    return Tarvik::kResultOk;
}

// The object serves as its own event list, and as its own part list below, so a caller goes on
// with the same node.
Tarvik::FUnknown* SimEvent::eventList()
{
    logCall(kEventObjectInterface, QStringLiteral("eventList"));
    return unknown();
}

Tarvik::FUnknown* SimEvent::partList()
{
    logCall(kEventObjectInterface, QStringLiteral("partList"));
    return unknown();
}

Tarvik::FUnknown* SimEvent::noteContainer(Tarvik::FUnknown* part)
{
    logCall(kEventObjectInterface, QStringLiteral("noteContainer"), titleOf(part));
    // Any part of this host, placed yet or not.
    auto* node = dynamic_cast<SimEvent*>(part);
    if (!node)
        return nullptr;
    // The caller gets a reference of its own here and must release it, whereas eventList and clip
    // add none.
    node->addRef();
    return node->unknown();
}

Tarvik::IHostChildEnumerator* SimEvent::contents()
{
    logCall(kEventObjectInterface, QStringLiteral("contents"));
    return SimNode::children();
}

std::int32_t SimEvent::changeFlags()
{
    logCall(kEventObjectInterface, QStringLiteral("changeFlags"));
    return m_changeFlags;
}

Tarvik::FUnknown* SimEvent::clip()
{
    logCall(kAudioEventInterface, QStringLiteral("clip"));
    return m_clip ? m_clip->unknown() : nullptr;
}

Tarvik::tresult SimEvent::place(Tarvik::FUnknown* context, Tarvik::FUnknown* clip, Tarvik::FUnknown* edit)
{
    auto* hostClip = dynamic_cast<SimClip*>(clip);
    logCall(kAudioEventInterface, QStringLiteral("place"),
            QStringLiteral("%1 %2%3").arg(titleOf(context), hostClip ? hostClip->objectName() : QStringLiteral("null"),
                                          edit ? QStringLiteral(" edit") : QString()));
    // The context must be given but is otherwise only logged: placing sets the clip and leaves
    // timing and children alone.
    if (!hostClip || !context)
        return Tarvik::kInvalidArgument;
    setHostClip(hostClip);
    return Tarvik::kResultOk;
}

Tarvik::tresult SimEvent::setPartName(const char16_t* name, Tarvik::FUnknown* track)
{
    const QString text = name ? QString::fromUtf16(name) : QString();
    logCall(QStringLiteral("IHostPartNaming"), QStringLiteral("setPartName"),
            QStringLiteral("%1 %2").arg(text, titleOf(track)));
    // The track only shows in the log; a null name clears the title.
    setTitle(text);
    return Tarvik::kResultOk;
}

SimEvent* SimEvent::copy(const QString& title) const
{
    auto* made = new SimEvent(log(), type(), title);
    made->setTiming(m_start, m_end);
    // The copy takes its own reference to the same clip, so either event can be destroyed first.
    made->setHostClip(m_clip);
    // The colours are copied by value, so later changes in one event don't reach the other.
    made->m_colors = m_colors;
    // The attribute list is rebuilt from a snapshot rather than shared, and an event without one
    // gives a copy without one.
    if (attributes())
        made->setAttributes(SimAttributeList::fromSnapshot(log(), attributes()->snapshot()));
    return made;
}

} // namespace SimHost
