#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include "framework/sdkbase/funknown.h"

class IZuHostMedia;
class IZuHostMediaListener;
class IZuHostProject;

namespace Tarvik {
class IHostEventObject;
}

// Helpers the host media mirrors share.

// False when media other than the given one in the project's tracks has
// its media id; true without a project.
bool isMediaIdUniqueIn(IZuHostProject* project, IZuHostMedia* media);

// A 64-bit id under the key of the object's section; 0 when anything is
// missing.
std::int64_t readSectionId(Tarvik::FUnknown* hostObject, const char* section, const char* key);
// Sets the id in the section's list, or makes a list through the host's
// class factory and stores it when the section is missing; false without
// a main interface, or when nothing could be written.
bool writeSectionId(Tarvik::FUnknown* hostObject, const char* section, const char* key, std::int64_t id);
// Whether the object has the section at all.
bool hasSection(Tarvik::FUnknown* hostObject, const char* section);

// Copies source to target unless the target exists (then true); false
// when nothing was written.
bool copyMediaFile(const QString& source, const QString& target);

// The children of a host list object (through its main interface), in host
// order, without references; empty when it has none.
QList<Tarvik::FUnknown*> hostChildrenOf(Tarvik::FUnknown* listObject);

// Timing of a host event or part within the track context: the getter's
// seconds (0 when it fails or there is no object), and whether the host
// took a value.
using HostTimingGetter = Tarvik::tresult (Tarvik::IHostEventObject::*)(Tarvik::FUnknown*, double&);
using HostTimingSetter = Tarvik::tresult (Tarvik::IHostEventObject::*)(Tarvik::FUnknown*, double, Tarvik::FUnknown*);
double readHostTiming(Tarvik::IHostEventObject* object, Tarvik::FUnknown* context, HostTimingGetter get);
bool writeHostTiming(Tarvik::IHostEventObject* object, Tarvik::FUnknown* context, HostTimingSetter set,
                     double seconds);

// A media's listener list: each listener once, null ignored; the colour
// news goes over a copy to the listeners still listed.
void addMediaListenerOnce(QList<IZuHostMediaListener*>& listeners, IZuHostMediaListener* listener);
void tellMediaColorChanged(const QList<IZuHostMediaListener*>& listeners, IZuHostMedia* media);
