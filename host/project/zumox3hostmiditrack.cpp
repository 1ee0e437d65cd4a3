/*
 * Keeps the parts and the output name of a host MIDI track in step with mirror objects. Changes in
 * the host arrive through notifyChange and updateFromHost, and syncParts then pairs host parts
 * with mirrors by stored id and host object. In the other direction addMidiClip turns a clip into
 * a host part, a mirror and an insert through the edit. Both directions use the track context
 * fetched in the constructor, and both write the id into the host part so that a later sync
 * recognises it.
 */
#include "host/project/zumox3hostmiditrack.h"

#include "framework/zuutilities.h"
#include "host/hostapi/ihosteventobject.h"
#include "host/hostapi/ihostobject.h"
#include "host/hostapi/ihostpartnaming.h"
#include "host/hostapi/ihostprojectedit.h"
#include "host/hostapi/ihostvalue.h"
#include "host/access/hostinterface.h"
#include "host/media/hostmedia.h"
#include "host/project/izuhosttracklistener.h"
#include "host/media/zumox3hostmediapool.h"
#include "host/media/zumox3hostmidipart.h"
#include "host/project/zumox3hostproject.h"
#include "host/media/zumox3hostprojectedit.h"
#include "host/access/zumox3hostvalue.h"
#include "media/zumediaclip.h"
#include "platform/zucodepage.h"


namespace {

const char kMidiTrackName[] = "ZuMox3HostMidiTrack";
const QString kOutputValue = QStringLiteral("midiOutputName");

} // namespace

ZuMox3HostMidiTrack::ZuMox3HostMidiTrack(Tarvik::FUnknown* hostTrack, ZuMox3HostProject* owner,
                                         Tarvik::FUnknown* hostContainer, std::int32_t trackNumber)
    : ZuMox3HostTrack(QString::fromLatin1(kMidiTrackName), hostTrack, owner, trackNumber)
    , m_trackMain(queryHost<Tarvik::IHostObject>(hostTrack))
{
    // The context depends on the track and its container together; if either is absent, the
    // context and the part list stay null.
    if (m_trackMain && hostContainer) {
        m_trackContext = trackContextOf(hostContainer, m_trackMain);
        auto* context = queryHost<Tarvik::IHostEventObject>(m_trackContext);
        m_partList = context ? context->partList() : nullptr;
        releaseInterface(context);
        colorMirror().setContext(m_trackContext);
    }
    colorMirror().addColorListener(this);
}

ZuMox3HostMidiTrack::~ZuMox3HostMidiTrack()
{
    releaseInterface(m_trackMain);
    releaseInterface(m_trackContext);
}

void ZuMox3HostMidiTrack::addMidiClip(ZuMediaClip* clip, IZuHostProjectEdit* edit)
{
    if (!clip || !edit)
        return;
    // The clip's media id becomes the part's id, so adding a clip whose id is already found does
    // nothing.
    const auto id = static_cast<std::int64_t>(clip->mediaIds().mediaID);
    if (findMedia(id))
        return;
    Tarvik::FUnknown* hostPart = hostObject(hostServices(), Tarvik::Iid::IHostNewMidiPart);
    if (!hostPart)
        return;
    // Naming is optional: a host part without this interface is still added, just without the
    // clip's name.
    if (auto* naming = queryHost<Tarvik::IHostPartNaming>(hostPart)) {
        const QString name = clip->nodeName();
        naming->setPartName(reinterpret_cast<const char16_t*>(name.utf16()), hostTrack());
        naming->release();
    }
    auto* part = queryHost<Tarvik::IHostEventObject>(hostPart);
    if (part) {
        Tarvik::IHostProjectEdit* hook = ZuMox3HostProjectEdit::editHookOf(edit);
        // The host's end setter takes an absolute end: start + duration.
        part->setStart(m_trackContext, clip->time(), hook);
        // A clip at time 960 with duration 480 gets the end 1440.
        part->setEnd(m_trackContext, clip->time() + clip->duration(), hook);
        auto* mirror = new ZuMox3HostMidiPart(hostPart, ownerProject(), m_trackContext);
        mirror->setProjectSessionValue(projectSessionValue());
        // The id has to be set before it is written, and written before the next sync. A host part
        // with no stored id would get a new mirror in syncParts, and this one would be removed as
        // left over.
        mirror->setUniqueId(id);
        mirror->writeUniqueId();
        addChild(mirror);
        QString fileName = clip->mediaFile();
        // Cuts one leading folder per pass: "a/b/c.mid" becomes "b/c.mid" and then "c.mid". The
        // test starts at index 1, so a slash in first place does not by itself keep the loop
        // going.
        while (fileName.indexOf(QLatin1Char('/'), 1) >= 0)
            fileName = fileName.mid(fileName.indexOf(QLatin1Char('/')) + 1);
        mirror->setFilePath(fileName);
        // If the file cannot be loaded now, the mirror is registered as a listener of the media
        // pool, provided the project and its pool exist.
        if (!mirror->reloadFile(clip->absoluteMediaFilePath(), edit) && ownerProject()
            && ownerProject()->hostMediaPool())
            ownerProject()->hostMediaPool()->addMediaPoolListener(mirror);
        mirror->setColor(clip->color());
        // The insert comes last, when name, range, id and colour have been set.
        if (hook)
            hook->insert(m_trackContext, hostPart);
        part->release();
    }
    hostPart->release();
}

QList<IZuHostMedia*> ZuMox3HostMidiTrack::media()
{
    return mediaChildren("ZuMox3HostMidiPart");
}

IZuHostValue* ZuMox3HostMidiTrack::findValue(const QString&)
{
    return nullptr;
}

void ZuMox3HostMidiTrack::bindValues()
{
    ZuMox3HostTrack::bindValues();
    // Binding needs a channel and happens once; later calls find the value and return, so this may
    // be called repeatedly. The name is read right after binding, without waiting for a change
    // message.
    if (!hostChannel() || hostValue(kOutputValue))
        return;
    bindValue(kOutputValue, "output");
    readMidiOutputName();
}

void ZuMox3HostMidiTrack::readMidiOutputName()
{
    ZuMox3HostValue* value = hostValue(kOutputValue);
    QString wide;
    if (!value || !parameterText(value->hostNode(), wide))
        return;
    // Through the system's 8-bit page, read back as UTF-8.
    QByteArray text;
    // Plain ASCII text passes unchanged. Text whose UTF-8 bytes were widened one by one is put
    // together again: under code page 1252, U+00C3 U+00BC becomes the bytes C3 BC, which read back
    // as U+00FC. If the conversion fails, the last name is kept.
    if (!ZuCodePage::fromUtf16(ZuCodePage::kAnsi, reinterpret_cast<const char16_t*>(wide.utf16()), wide.size(), text))
        return;
    const QString name = QString::fromUtf8(text);
    if (name != m_midiOutputName)
        m_midiOutputName = name;
}

void ZuMox3HostMidiTrack::notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message)
{
    ZuMox3HostTrack::notifyChange(changedObject, message);
    ZuMox3HostValue* value = hostValue(kOutputValue);
    auto* changed = queryHost<Tarvik::IHostValue>(changedObject);
    // This compares interface pointers for identity, not the values' contents, so the queried
    // reference can be released directly afterwards.
    const bool output = changed && value && changed == value->hostNode();
    releaseInterface(changed);
    if (output)
        readMidiOutputName();
}

void ZuMox3HostMidiTrack::updateFromHost()
{
    rebindValues();
    // Parts are compared only when the host reports a pending change; syncMedia calls syncParts
    // without this test.
    if (m_trackMain && m_trackMain->pendingChange() > 0)
        syncParts();
}

void ZuMox3HostMidiTrack::syncMedia()
{
    syncParts();
}

void ZuMox3HostMidiTrack::syncParts()
{
    const QList<Tarvik::FUnknown*> hostParts = hostChildrenOf(m_partList);
    auto* owner = qobject_cast<ZuMox3HostProject*>(findAncestor("ZuMox3HostProject"));
    if (!owner)
        return;
    // Starts with all part mirrors and strikes out each one that a host part claims; what remains
    // has no host part and is removed at the end. With mirrors 5 and 7 and host parts 5 and one
    // without an id, 5 is refreshed, the other part gets a new mirror and 7 goes.
    QList<IZuHostMedia*> left = media();
    for (Tarvik::FUnknown* hostPart : hostParts) {
        const std::int64_t stored = readStoredUniqueId(hostPart);
        ZuMox3HostMidiPart* found = nullptr;
        if (stored != 0) {
            auto* main = queryHost<Tarvik::IHostObject>(hostPart);
            for (ZuNode* child : children()) {
                auto* part = qobject_cast<ZuMox3HostMidiPart*>(child);
                // The id alone is not enough: if two host parts carry the same stored id, the
                // object pointer tells them apart.
                if (part && part->uniqueId() == stored && part->mainInterface() == main) {
                    found = part;
                    break;
                }
            }
            releaseInterface(main);
        }
        if (found && left.contains(found)) {
            found->hostChanged();
            left.removeOne(found);
            continue;
        }
        // A stored id is kept if it is still free. If 42 is stored but already in use, the part
        // gets a new id, which is written back below so that the next sync finds it.
        const std::int64_t id = stored != 0 && isMediaIdFree(stored) ? stored
                                                                      : static_cast<std::int64_t>(newUniqueId64());
        auto* part = new ZuMox3HostMidiPart(hostPart, owner, m_trackContext);
        part->setProjectSessionValue(projectSessionValue());
        part->setUniqueId(id);
        part->writeUniqueId();
        // The mirror joins the track before the listeners are told, so a listener that asks the
        // track for its media already finds it.
        addChild(part);
        IZuHostMedia* added = part;
        tellListeners([added](IZuHostTrackListener* listener) { listener->mediaAdded(added); });
    }
    for (IZuHostMedia* gone : left)
        removeMedia(gone);
}
