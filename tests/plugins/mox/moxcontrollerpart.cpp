/*
 * Implements the edit controller calls for whichever object owns the part. Initialising stores the
 * host application on that owner, terminating drops it, and the only other working call creates
 * the editor view. The remaining slots log themselves and report that they are not implemented.
 */
#include "moxcontrollerpart.h"

#include "moxeditorview.h"
#include "moxhostname.h"
#include "moxlog.h"
#include "moxtexts.h"

#include <cstring>

namespace {
constexpr const char* kEditorViewName = "editor";
}

Tarvik::tresult MoxControllerPart::initialize(Tarvik::FUnknown* context)
{
    moxLog("controller.initialize %s", moxHostName(context).c_str());
    // The host is kept on the owner because the owner's MoxPort reads it there. Connecting before
    // this call therefore sends no hello message.
    m_plug->takeHost(context);
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxControllerPart::terminate()
{
    moxLog("controller.terminate");
    // Clears the owner's pointer too, so its destructor has nothing left to release.
    m_plug->releaseHost();
    return Tarvik::kResultOk;
}

// Slots the host never calls: each says where it landed.
#define MOX_RESERVED_SLOT(n)                                                                                       \
    Tarvik::tresult MoxControllerPart::reserved##n()                                                               \
    {                                                                                                              \
        moxLog("controller.reserved" #n);                                                                          \
        return Tarvik::kNotImplemented;                                                                            \
    }
MOX_RESERVED_SLOT(1)
MOX_RESERVED_SLOT(2)
MOX_RESERVED_SLOT(3)
MOX_RESERVED_SLOT(4)
MOX_RESERVED_SLOT(5)
MOX_RESERVED_SLOT(6)
MOX_RESERVED_SLOT(7)
MOX_RESERVED_SLOT(8)
MOX_RESERVED_SLOT(9)
MOX_RESERVED_SLOT(10)
MOX_RESERVED_SLOT(11)
MOX_RESERVED_SLOT(12)
#undef MOX_RESERVED_SLOT

Tarvik::IPlugView* MoxControllerPart::createView(Tarvik::FIDString name)
{
    moxLog("controller.createView %s", name ? name : "(null)");
    // The null test has to come before strcmp, which may not be given a null pointer.
    if (!moxHasEditor() || !name || std::strcmp(name, kEditorViewName) != 0)
        return nullptr;
    return MoxEditorView::create();
}
