/*
 * Keeps a history of the edits the module makes and logs the calls that make them. begin() appends
 * an entry, and later names and operations go to the last entry, so the order of calls decides
 * where they land. Objects appear in the history by name only. Of the operations, insert() alone
 * changes the node tree; the others are recorded, and containerOf() also looks up a member.
 */
#include "simhost/simprojectedit.h"

#include "simhost/simevent.h"

#include "simhost/simnode.h"

namespace SimHost {

namespace {

const QString kEditInterface = QStringLiteral("IHostProjectEdit");

} // namespace

SimProjectEdit::SimProjectEdit(SimLog* log)
    : SimObject(log, QStringLiteral("edits"))
{
    answer(Tarvik::IHostProjectEdit::iid, static_cast<Tarvik::IHostProjectEdit*>(this));
}

// The dynamic cast tells simulated nodes from the module's own objects, which give "foreign" and
// are not asked for a name.
QString SimProjectEdit::nameOf(Tarvik::FUnknown* object)
{
    if (!object)
        return QStringLiteral("null");
    auto* node = dynamic_cast<SimNode*>(object);
    return node ? node->title() : QStringLiteral("foreign");
}

// Writes the operation to the log and the history alike, for example "insert Track Part". An empty
// history first gets a default entry of kind -1 to hold it.
void SimProjectEdit::record(const QString& operation, const QString& arguments)
{
    logCall(kEditInterface, operation, arguments);
    if (m_edits.isEmpty())
        m_edits.append(Edit());
    m_edits.last().operations.append(arguments.isEmpty() ? operation : operation + QLatin1Char(' ') + arguments);
}

std::int32_t SimProjectEdit::release()
{
    // The check runs at every release, not just the final one, and comes before unref(), which may
    // delete this object together with m_edits. The test for kind >= 0 spares entries that no
    // begin() opened.
    if (!m_edits.isEmpty()) {
        const Edit& last = m_edits.last();
        if (last.kind >= 0 && last.name.isEmpty() && last.operations.isEmpty())
            m_edits.removeLast();
    }
    return unref();
}

Tarvik::tresult SimProjectEdit::begin(std::int32_t kind)
{
    logCall(kEditInterface, QStringLiteral("begin"), QString::number(kind));
    Edit edit;
    edit.kind = kind;
    m_edits.append(edit);
    return Tarvik::kResultOk;
}

// The name is logged but not listed as an operation; a second call replaces the first, and a null
// name counts as empty.
Tarvik::tresult SimProjectEdit::setName(Tarvik::FUnknown* project, const char16_t* name)
{
    const QString text = name ? QString::fromUtf16(name) : QString();
    logCall(kEditInterface, QStringLiteral("setName"), QStringLiteral("%1 %2").arg(nameOf(project), text));
    if (m_edits.isEmpty())
        m_edits.append(Edit());
    m_edits.last().name = text;
    return Tarvik::kResultOk;
}

Tarvik::tresult SimProjectEdit::insert(Tarvik::FUnknown* container, Tarvik::FUnknown* object)
{
    record(QStringLiteral("insert"), QStringLiteral("%1 %2").arg(nameOf(container), nameOf(object)));
    // The object joins the container's children (once).
    auto* into = dynamic_cast<SimNode*>(container);
    auto* node = dynamic_cast<SimNode*>(object);
    // An object already in the container is left as it is, so inserting twice is recorded twice
    // but adds one child. The addRef is needed because addChild takes over a reference and the
    // caller keeps its own.
    if (into && node && into->indexOf(node) < 0) {
        node->addRef();
        into->addChild(node);
        // The track it lands on has a change pending, as after a user's edit.
        auto* context = dynamic_cast<SimEvent*>(into);
        // The bit is OR-ed in so that codes already pending on the track survive.
        if (SimNode* track = context ? context->track() : nullptr)
            track->setChangeCode(track->changeCode() | SimEvent::kInsertedCode);
    }
    return Tarvik::kResultOk;
}

// The container argument is only recorded; the answer depends on the object alone. member() has
// already added the reference the caller receives.
Tarvik::FUnknown* SimProjectEdit::containerOf(Tarvik::FUnknown* container, Tarvik::FUnknown* object)
{
    record(QStringLiteral("containerOf"), QStringLiteral("%1 %2").arg(nameOf(container), nameOf(object)));
    auto* node = dynamic_cast<SimNode*>(object);
    SimNode* own = node ? node->member(QByteArrayLiteral("container")) : nullptr;
    return own ? own->unknown() : nullptr;
}

Tarvik::tresult SimProjectEdit::move(Tarvik::FUnknown* object, Tarvik::FUnknown* container, std::int32_t flag)
{
    record(QStringLiteral("move"), QStringLiteral("%1 %2 %3").arg(nameOf(object), nameOf(container)).arg(flag));
    return Tarvik::kResultOk;
}

Tarvik::tresult SimProjectEdit::reinsert(Tarvik::FUnknown* container, Tarvik::FUnknown* object)
{
    record(QStringLiteral("reinsert"), QStringLiteral("%1 %2").arg(nameOf(container), nameOf(object)));
    return Tarvik::kResultOk;
}

} // namespace SimHost
