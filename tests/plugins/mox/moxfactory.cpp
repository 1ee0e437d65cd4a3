/*
 * Publishes the module's single class and creates its objects. The module variant decides nearly
 * everything: which class ids and texts are reported, whether a class is listed at all, how
 * setHost answers, and whether creation crashes or hangs. The class records and createInstance
 * take the ids from the same helpers, so an id the host reads from a record is one it can create.
 * One factory object is shared through a static pointer until its last reference goes.
 */
#include "moxfactory.h"

#include "moxclasses.h"
#include "moxcomponent.h"
#include "moxcontroller.h"
#include "moxhostname.h"
#include "moxlog.h"
#include "moxtexts.h"

#include <csignal>
#include <unistd.h>

namespace {

constexpr std::int32_t kManyInstances = 0x7FFFFFFF;
constexpr std::int32_t kOneClass = 1;

// Holds no reference of its own. The destructor resets it, so a later obtain() builds a new
// factory instead of returning a deleted one.
MoxFactory* s_factory = nullptr;

const Tarvik::TUID& componentClass()
{
    return moxIsInstrument() ? MoxClasses::kInstrumentComponent : MoxClasses::kGainComponent;
}

const Tarvik::TUID& controllerClass()
{
    return moxIsInstrument() ? MoxClasses::kInstrumentController : MoxClasses::kGainController;
}

const char* className()
{
    return moxIsInstrument() ? MoxClasses::kInstrumentName : MoxClasses::kGainName;
}

bool plainTexts()
{
    return moxVariant() == MoxVariant::PlainTexts;
}

const char* vendor()
{
    // The plain variant reports an empty vendor, both in the factory record and in the class
    // record.
    return plainTexts() ? "" : MoxClasses::kVendor;
}

const char* subCategories()
{
    // Tested before the instrument choice, so the plain variant gets these texts whichever plug-in
    // it is.
    if (plainTexts())
        return MoxClasses::kPlainSubCategories;
    return moxIsInstrument() ? MoxClasses::kInstrumentSubCategories : MoxClasses::kGainSubCategories;
}

const char* version()
{
    if (plainTexts())
        return MoxClasses::kPlainVersion;
    return moxIsInstrument() ? MoxClasses::kInstrumentVersion : MoxClasses::kGainVersion;
}

// The fields both revisions of the class record share.
template <typename Info>
void fillClassInfo(Info* info)
{
    // Only the component's id is ever written into a record. The controller's class is not listed,
    // yet createInstance accepts its id.
    info->classId = componentClass();
    info->cardinality = kManyInstances;
    // Here sizeof gives the capacity of the record's own array, so these fields must stay arrays
    // and not become pointers.
    moxFillText(info->category, sizeof info->category, MoxClasses::kCategory);
    moxFillText(info->name, sizeof info->name, className());
}

// Hands out the object's answer for the interface; the creator's own
// reference is dropped, so the caller holds the only one.
Tarvik::tresult handOut(MoxUnknown* object, const Tarvik::TUID& interfaceId, void** obj)
{
    const Tarvik::tresult result = object->query(interfaceId, obj);
    // Runs whether or not the query succeeded, so an object whose interface was refused does not
    // stay behind.
    object->release();
    return result;
}

} // namespace

Tarvik::IPlugFactory* MoxFactory::obtain()
{
    // Only an existing factory needs another reference. A new one already starts with the
    // reference that its first caller receives.
    if (s_factory)
        s_factory->addRef();
    else
        s_factory = new MoxFactory;
    return &s_factory->m_part;
}

MoxFactory::MoxFactory() = default;

MoxFactory::~MoxFactory()
{
    moxLog("factory.deleted");
    s_factory = nullptr;
}

void* MoxFactory::answer(const Tarvik::TUID& iid)
{
    // All four ids get the same pointer, which relies on IPlugFactory3 extending the older
    // revisions.
    if (iid == Tarvik::FUnknown::iid || iid == Tarvik::IPlugFactory::iid || iid == Tarvik::IPlugFactory2::iid
        || iid == Tarvik::IPlugFactory3::iid)
        return static_cast<Tarvik::IPlugFactory3*>(&m_part);
    return nullptr;
}

Tarvik::tresult MoxFactory::Part::factoryInfo(Tarvik::PlugFactoryInfo* info)
{
    moxLog("factory.factoryInfo");
    if (!info)
        return Tarvik::kInvalidArgument;
    moxFillText(info->vendor, sizeof info->vendor, vendor());
    return Tarvik::kResultOk;
}

std::int32_t MoxFactory::Part::classCount()
{
    moxLog("factory.classCount");
    // Matches the index checks in classInfo and classInfo2: with NoClass the count is 0 and even
    // index 0 is refused.
    return moxVariant() == MoxVariant::NoClass ? 0 : kOneClass;
}

Tarvik::tresult MoxFactory::Part::classInfo(std::int32_t index, Tarvik::PlugClassInfo* info)
{
    moxLog("factory.classInfo %d", index);
    if (!info || index != 0 || moxVariant() == MoxVariant::NoClass)
        return Tarvik::kInvalidArgument;
    fillClassInfo(info);
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxFactory::Part::createInstance(const Tarvik::TUID& classId, const Tarvik::TUID& interfaceId,
                                                 void** obj)
{
    moxLog("factory.createInstance");
    // The crash and the hang come before the argument checks, so they happen whatever the host
    // passes.
    if (moxVariant() == MoxVariant::CrashInCreate) {
        // A module fault: the host's process goes down with it.
        std::raise(SIGSEGV);
    }
    if (moxVariant() == MoxVariant::HangInCreate) {
        // pause() returns once a signal handler has run, so the loop is what keeps the call from
        // ever finishing.
        for (;;)
            ::pause();
    }
    if (!obj)
        return Tarvik::kInvalidArgument;
    *obj = nullptr;
    // The output is already null here, so an unknown class id returns kResultFalse with no stale
    // pointer left in obj.
    if (classId == componentClass())
        return handOut(new MoxComponent, interfaceId, obj);
    if (classId == controllerClass())
        return handOut(new MoxController, interfaceId, obj);
    return Tarvik::kResultFalse;
}

Tarvik::tresult MoxFactory::Part::classInfo2(std::int32_t index, Tarvik::PlugClassInfo2* info)
{
    moxLog("factory.classInfo2 %d", index);
    if (!info || index != 0 || moxVariant() == MoxVariant::NoClass)
        return Tarvik::kInvalidArgument;
    fillClassInfo(info);
    moxFillText(info->subCategories, sizeof info->subCategories, subCategories());
    moxFillText(info->vendor, sizeof info->vendor, vendor());
    moxFillText(info->version, sizeof info->version, version());
    moxFillText(info->sdkVersion, sizeof info->sdkVersion, "");
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxFactory::Part::reserved1()
{
    moxLog("factory.reserved1");
    return Tarvik::kNotImplemented;
}

Tarvik::tresult MoxFactory::Part::setHost(Tarvik::FUnknown* context)
{
    moxLog("factory.setHost %s", moxHostName(context).c_str());
    // The context serves only to log its name and is not kept. Three outcomes are possible: false,
    // not implemented, or success for the other variants.
    switch (moxVariant()) {
    case MoxVariant::SetHostFalse:
        return Tarvik::kResultFalse;
    case MoxVariant::SetHostFails:
        return Tarvik::kNotImplemented;
    default:
        return Tarvik::kResultOk;
    }
}
