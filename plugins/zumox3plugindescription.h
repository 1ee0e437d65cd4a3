#pragma once

#include "plugins/zuplugindescription.h"

class ZuPlugin;

// The catalogue's record of one external Mox plug-in module. Its test
// consults the catalogue document and, when that cannot vouch for the
// module, loads it in this process: an entry saved before the load marks a
// module that brings the program down, so it is not loaded again. GUI
// thread.
class ZuMox3PluginDescription : public ZuPluginDescription
{
public:
    // Named after the module file (up to its first dot).
    ZuMox3PluginDescription(ZuObject* owner, const QString& groupFolder, const QString& path);
    // Releases the plug-in object of the last test.
    ~ZuMox3PluginDescription() override;

    // ZuPluginDescription.
    QString kindName() const override;
    bool test(IZuStartupReporter* progress, bool force) override;
    bool needsTest() override;
    void removeFromCatalogue() override;
    void releaseInstance() override;
    bool createInstance() override;
    bool fillFromInstance(ZuPluginDescription* target) override;

    // The plug-in object of the last test, or null.
    ZuPlugin* instance() const { return m_instance; }

private:
    // Records the module before loading it, then (with force) loads it and
    // records what the load found; whether it loaded.
    bool testNewModule(IZuStartupReporter* progress, bool force);
    void report(IZuStartupReporter* progress, const QString& text);

    ZuPlugin* m_instance = nullptr;
};
