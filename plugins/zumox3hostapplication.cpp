/*
 * Keeps a process-wide pointer to the host application constructed last; destroying an earlier one
 * leaves the pointer alone.
 */
#include "plugins/zumox3hostapplication.h"

namespace {

ZuMox3HostApplication* s_instance = nullptr;

} // namespace

ZuMox3HostApplication::ZuMox3HostApplication(ZuObject* owner)
    : ZuObject(QStringLiteral("ZuMox3HostApplication"), owner)
{
    s_instance = this;
}

ZuMox3HostApplication::~ZuMox3HostApplication()
{
    if (s_instance == this)
        s_instance = nullptr;
}

ZuMox3HostApplication* ZuMox3HostApplication::instance()
{
    return s_instance;
}
