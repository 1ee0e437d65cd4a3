// The entry points of one test module. Built once per module, with
// MOX_VARIANT naming its variant; everything else is shared.
#include "moxclasses.h"
#include "moxeditorview.h"
#include "moxfactory.h"
#include "moxlog.h"
#include "moxvariant.h"

#define MOX_EXPORT extern "C" __attribute__((visibility("default")))

MoxVariant moxVariant()
{
    return MoxVariant::MOX_VARIANT;
}

#ifndef MOX_NO_INIT_DLL
MOX_EXPORT bool InitDll()
{
    moxLog("module.InitDll");
    return moxVariant() != MoxVariant::InitDllFalse;
}
#endif

MOX_EXPORT Tarvik::IPlugFactory* GetPluginFactory()
{
    moxLog("module.GetPluginFactory");
    if (moxVariant() == MoxVariant::NoFactory)
        return nullptr;
    return MoxFactory::obtain();
}

MOX_EXPORT bool ExitDll()
{
    moxLog("module.ExitDll");
    return true;
}

MOX_EXPORT std::int32_t MoxTestRequestResize(std::int32_t width, std::int32_t height)
{
    return MoxEditorView::requestResize(width, height);
}

// The tests call the hook through this signature.
[[maybe_unused]] constexpr MoxClasses::RequestResizeHook kHookSignature = &MoxTestRequestResize;
