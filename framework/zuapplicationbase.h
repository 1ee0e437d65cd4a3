#pragma once

#include <string>
#include <vector>

class IZuApplicationListener;

// Common base of the application objects; also keeps the process-wide
// application mode and identity strings.
class ZuApplicationBase
{
public:
    // Modes the entry points set.
    static constexpr int kModeStandAlone = 0;
    static constexpr int kModeInHost = 3;
    // The module's reverse-domain identifier, the bundle identifier of
    // every entry point and process object.
    static constexpr char kBundleIdentifier[] = "com.tarvik.orvanta";

    ZuApplicationBase();
    virtual ~ZuApplicationBase();

    ZuApplicationBase(const ZuApplicationBase&) = delete;
    ZuApplicationBase& operator=(const ZuApplicationBase&) = delete;

    // Stores a new setting and tells every listener when it changed.
    virtual void setSetting(std::string setting);
    std::string setting() const { return m_setting; }

    // Listeners are not owned; null is ignored, a listener added twice is
    // told twice, removal takes out every occurrence.
    void addListener(IZuApplicationListener* listener);
    void removeListener(IZuApplicationListener* listener);

    // The stand-alone application object (the first instance's) while it
    // exists, else null; it registers itself, so windows below it can listen.
    static ZuApplicationBase* standAloneApplication();
    static void setStandAloneApplication(ZuApplicationBase* application);

    // The process-wide application mode; 0 until an entry point sets it.
    static int applicationMode();
    static void setApplicationMode(int mode);

    // Process-wide identity strings, empty until set.
    static std::string applicationNameString();
    static std::string productNameString();
    static std::string bundleIdentifier();
    static void setApplicationNameString(std::string name);
    static void setProductNameString(std::string name);
    static void setBundleIdentifier(std::string identifier);

private:
    std::vector<IZuApplicationListener*> m_listeners;
    std::string m_setting;
};
