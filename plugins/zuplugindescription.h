#pragma once

#include "framework/zuobject.h"
#include "plugins/host/zupluginversion.h"

#include <QString>

class IZuStartupReporter;

// The catalogue's record of one plug-in module file: where it lies, what it
// is called, what kind of plug-in it holds and whether its last test load
// created the plug-in. The standard's own record adds the test load.
class ZuPluginDescription : public ZuObject
{
public:
    // Category codes.
    static constexpr int kCategoryOther = 0;
    static constexpr int kCategoryEffect = 1;
    static constexpr int kCategoryInstrument = 2;
    static constexpr int kCategoryContainer = 3;

    // Named "ZuPluginDescription"; not tested yet (not valid, damaged).
    ZuPluginDescription(ZuObject* owner, const QString& groupFolder, const QString& path);

    // Where the module lies: its absolute path (the catalogue's key) and the
    // scanned folder it was found under.
    QString path() const { return m_path; }
    QString groupFolder() const { return m_groupFolder; }

    // Names: the plug-in's, and the vendor's name for it.
    QString pluginName() const { return m_pluginName; }
    void setPluginName(const QString& name) { m_pluginName = name; }
    QString vendorPluginName() const { return m_vendorPluginName; }
    void setVendorPluginName(const QString& name) { m_vendorPluginName = name; }
    // The text shown for the plug-in.
    QString displayName() const;

    // What the module holds.
    ZuPluginVersion version() const { return m_version; }
    void setVersion(const ZuPluginVersion& version) { m_version = version; }
    int category() const { return m_category; }
    void setCategory(int category) { m_category = category; }
    int architectureType() const { return m_architectureType; }
    void setArchitectureType(int type) { m_architectureType = type; }
    int inputCount() const { return m_inputCount; }
    void setInputCount(int count) { m_inputCount = count; }
    int outputCount() const { return m_outputCount; }
    void setOutputCount(int count) { m_outputCount = count; }
    int uniqueId() const { return m_uniqueId; }
    void setUniqueId(int id) { m_uniqueId = id; }
    bool isInstrument() const { return m_instrument; }
    void setInstrument(bool instrument) { m_instrument = instrument; }
    bool receivesEvents() const { return m_receivesEvents; }
    void setReceivesEvents(bool receives) { m_receivesEvents = receives; }
    bool transmitsEvents() const { return m_transmitsEvents; }
    void setTransmitsEvents(bool transmits) { m_transmitsEvents = transmits; }
    bool receivesMoxMidiEvents() const { return m_receivesMoxMidiEvents; }
    void setReceivesMoxMidiEvents(bool receives) { m_receivesMoxMidiEvents = receives; }

    // The last test: the plug-in was created; the test failed or never ran;
    // the user may pick the plug-in.
    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }
    bool isDamaged() const { return m_damaged; }
    void setDamaged(bool damaged) { m_damaged = damaged; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // The module file's size in bytes as a 32-bit number; 0 when missing.
    qint32 fileSize() const;

    // The plug-in standard's short name ("MOX3").
    virtual QString kindName() const = 0;
    // Brings the record up to date, from the catalogue document or by a test
    // load (force allows the load); whether the module is usable.
    virtual bool test(IZuStartupReporter* progress, bool force) = 0;
    // Whether the catalogue document cannot vouch for the module.
    virtual bool needsTest() = 0;
    // Takes the module's entry out of the catalogue document and saves it.
    virtual void removeFromCatalogue() = 0;
    // Gives up the plug-in object of the last test.
    virtual void releaseInstance();
    // The next record of a container module; null here.
    virtual ZuPluginDescription* nextSubDescription();
    // Creates a plug-in object from the module; whether one was made.
    virtual bool createInstance() = 0;
    // Copies what the created plug-in reports into target; false without one.
    virtual bool fillFromInstance(ZuPluginDescription* target) = 0;

private:
    QString m_pluginName;
    QString m_path;
    QString m_groupFolder;
    QString m_vendorPluginName;
    ZuPluginVersion m_version;
    int m_category = kCategoryOther;
    int m_architectureType = 0;
    int m_inputCount = 0;
    int m_outputCount = 0;
    int m_uniqueId = 0;
    bool m_instrument = false;
    bool m_receivesEvents = false;
    bool m_transmitsEvents = false;
    bool m_receivesMoxMidiEvents = false;
    bool m_valid = false;
    bool m_damaged = true;
    bool m_enabled = true;
};
