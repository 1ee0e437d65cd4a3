/*
 * Keeps one setting string per object and announces its changes to the registered listeners in the
 * order they were added. The mode, the identity strings and the stand-alone pointer are file-level
 * variables shared by all objects, read and replaced through static accessors without a lock.
 */
#include "framework/zuapplicationbase.h"

#include "framework/izuapplicationlistener.h"

#include <algorithm>
#include <utility>

namespace {
// Process-wide state; touched only from the thread that owns the GUI.
int s_applicationMode = ZuApplicationBase::kModeStandAlone;
std::string s_applicationName;
std::string s_productName;
std::string s_bundleIdentifier;
ZuApplicationBase* s_standAloneApplication = nullptr;
} // namespace

ZuApplicationBase::ZuApplicationBase() = default;

ZuApplicationBase::~ZuApplicationBase() = default;

void ZuApplicationBase::setSetting(std::string setting)
{
    // An equal setting tells nobody, so a listener that sets the same value again does not start
    // another round.
    if (setting == m_setting)
        return;
    // Stored before the loop, so a listener that calls setting() sees the new value.
    m_setting = std::move(setting);
    // A listener may add or remove listeners while it is told.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->applicationSettingChanged();
}

void ZuApplicationBase::addListener(IZuApplicationListener* listener)
{
    if (listener)
        m_listeners.push_back(listener);
}

void ZuApplicationBase::removeListener(IZuApplicationListener* listener)
{
    if (!listener)
        return;
    // remove moves the kept pointers forward in order and erase drops the tail; an unknown
    // listener changes nothing.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

ZuApplicationBase* ZuApplicationBase::standAloneApplication()
{
    return s_standAloneApplication;
}

void ZuApplicationBase::setStandAloneApplication(ZuApplicationBase* application)
{
    // Only the pointer is stored, so it has to be reset to null before the object dies.
    s_standAloneApplication = application;
}

int ZuApplicationBase::applicationMode()
{
    return s_applicationMode;
}

void ZuApplicationBase::setApplicationMode(int mode)
{
    s_applicationMode = mode;
}

std::string ZuApplicationBase::applicationNameString()
{
    return s_applicationName;
}

std::string ZuApplicationBase::productNameString()
{
    return s_productName;
}

std::string ZuApplicationBase::bundleIdentifier()
{
    return s_bundleIdentifier;
}

void ZuApplicationBase::setApplicationNameString(std::string name)
{
    s_applicationName = std::move(name);
}

void ZuApplicationBase::setProductNameString(std::string name)
{
    s_productName = std::move(name);
}

void ZuApplicationBase::setBundleIdentifier(std::string identifier)
{
    s_bundleIdentifier = std::move(identifier);
}
