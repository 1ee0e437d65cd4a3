/*
 * Shared helpers for the media mirrors: id checks across a project, section attributes, file
 * copies, child lists, event timings and listener lists. They keep no state of their own and work
 * on what the caller passes in. Interfaces queried along the way are released before returning,
 * and missing objects turn into plain fallbacks such as 0, false or an empty list.
 */
#include "host/media/hostmedia.h"

#include "framework/sdkbase/attributeaccess.h"
#include "framework/zumox3ihostfactory.h"
#include "host/hostapi/ihostchildenumerator.h"
#include "host/hostapi/ihosteventobject.h"
#include "host/hostapi/ihostobject.h"
#include "host/access/hostinterface.h"
#include "host/media/izuhostmedia.h"
#include "host/media/izuhostmedialistener.h"
#include "host/project/izuhostproject.h"
#include "host/project/izuhosttrack.h"
#include "host/project/zumox3hostprojectnode.h"

#include <QFile>
#include <QFileInfo>

bool isMediaIdUniqueIn(IZuHostProject* project, IZuHostMedia* media)
{
    if (!project || !media)
        return true;
    const std::int64_t id = media->mediaId();
    for (IZuHostTrack* track : project->allTracks(IZuHostProject::kAllTracks)) {
        for (IZuHostMedia* other : track->media()) {
            // The media itself is skipped by pointer, so with id 7 only a different object that
            // also reports 7 makes the answer false.
            if (other != media && other->mediaId() == id)
                return false;
        }
    }
    return true;
}

std::int64_t readSectionId(Tarvik::FUnknown* hostObject, const char* section, const char* key)
{
    auto* main = queryHost<Tarvik::IHostObject>(hostObject);
    Tarvik::IHostAttributeList* list = ZuMox3HostProjectNode::sectionList(main, section);
    std::int64_t id = 0;
    // A failed read may leave something in id, so it is reset; callers can't tell a stored 0 from
    // a missing one.
    if (list && !Tarvik::attributeGetInt64(list, key, id))
        id = 0;
    releaseInterface(list);
    releaseInterface(main);
    return id;
}

bool hasSection(Tarvik::FUnknown* hostObject, const char* section)
{
    auto* main = queryHost<Tarvik::IHostObject>(hostObject);
    bool exists = false;
    Tarvik::IHostAttributeList* list = ZuMox3HostProjectNode::sectionList(main, section, &exists);
    releaseInterface(list);
    releaseInterface(main);
    return exists;
}

bool writeSectionId(Tarvik::FUnknown* hostObject, const char* section, const char* key, std::int64_t id)
{
    auto* main = queryHost<Tarvik::IHostObject>(hostObject);
    if (!main)
        return false;
    bool written = false;
    Tarvik::IHostAttributeList* list = ZuMox3HostProjectNode::sectionList(main, section);
    // A list already there is edited directly; a newly made one becomes part of the object only
    // through storeSection.
    if (list) {
        Tarvik::attributeSetInt64(list, key, id);
        written = true;
    } else {
        ZuMox3IHostFactory* factory = ZuMox3IHostFactory::instance();
        list = hostService<Tarvik::IHostAttributeList>(factory ? factory->hostContext() : nullptr);
        if (list) {
            Tarvik::attributeSetInt64(list, key, id);
            written = ZuMox3HostProjectNode::storeSection(main, section, list);
        }
    }
    releaseInterface(list);
    releaseInterface(main);
    return written;
}

bool copyMediaFile(const QString& source, const QString& target)
{
    if (target.isEmpty())
        return false;
    // An existing target counts as done before the source is looked at, so even an empty source
    // gives true here.
    if (QFileInfo::exists(target))
        return true;
    return !source.isEmpty() && QFile::copy(source, target);
}

QList<Tarvik::FUnknown*> hostChildrenOf(Tarvik::FUnknown* listObject)
{
    QList<Tarvik::FUnknown*> list;
    auto* main = queryHost<Tarvik::IHostObject>(listObject);
    Tarvik::IHostChildEnumerator* enumerator = main ? main->children() : nullptr;
    while (enumerator && enumerator->atEnd() != Tarvik::kResultOk) {
        Tarvik::FUnknown* child = nullptr;
        // atEnd may still promise more when next fails, so stopping here prevents an endless loop;
        // children gathered so far are returned.
        if (enumerator->next(&child) != Tarvik::kResultOk || !child)
            break;
        list.append(child);
    }
    releaseInterface(enumerator);
    releaseInterface(main);
    return list;
}

double readHostTiming(Tarvik::IHostEventObject* object, Tarvik::FUnknown* context, HostTimingGetter get)
{
    double seconds = 0.0;
    // Reset because the getter may have written seconds before failing.
    if (object && (object->*get)(context, seconds) != Tarvik::kResultOk)
        seconds = 0.0;
    return seconds;
}

bool writeHostTiming(Tarvik::IHostEventObject* object, Tarvik::FUnknown* context, HostTimingSetter set,
                     double seconds)
{
    return object && (object->*set)(context, seconds, nullptr) == Tarvik::kResultOk;
}

void addMediaListenerOnce(QList<IZuHostMediaListener*>& listeners, IZuHostMediaListener* listener)
{
    if (listener && !listeners.contains(listener))
        listeners.append(listener);
}

void tellMediaColorChanged(const QList<IZuHostMediaListener*>& listeners, IZuHostMedia* media)
{
    // The copy keeps the iteration valid while listeners come and go. With A, B and C listed, if A
    // removes B during its call, B is skipped and C is still told. The live list is read before
    // each call, so it has to outlive the round.
    const QList<IZuHostMediaListener*> copy = listeners;
    for (IZuHostMediaListener* listener : copy) {
        if (listeners.contains(listener))
            listener->mediaColorChanged(media);
    }
}
