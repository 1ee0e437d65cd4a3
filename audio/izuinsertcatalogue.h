#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>

class QObject;
class ZuAudioProcess;

// What the insert rack needs of the plug-in catalogue, which lives above
// the engine: the plug-ins it lists, creation and release of a plug-in by
// name, and a notice when the list changes. GUI thread.
class IZuInsertCatalogue
{
public:
    // One listed plug-in, in the catalogue's order.
    struct Entry
    {
        QString displayName;
        bool valid = false;
        bool enabled = false;
        bool instrument = false;
    };

    virtual ~IZuInsertCatalogue() = default;

    virtual QList<Entry> insertEntries() const = 0;
    // A new plug-in object from the first entry whose name (not its display
    // name) is the text; null when that fails or none matches.
    virtual QObject* createInsert(const QString& name) = 0;
    // The object's audio process (made on first use), or null.
    virtual ZuAudioProcess* insertProcess(QObject* insert) = 0;
    // Releases an object the catalogue created; false, releasing nothing,
    // for any other object.
    virtual bool releaseInsert(QObject* insert) = 0;
    // A new top-level window with the object's editor, shown; null when the
    // plug-in has no editor. The caller owns the window; hiding it emits its
    // signal windowClosed().
    virtual QObject* openInsertEditor(QObject* insert) = 0;
    // Calls slot on receiver's thread each time the list changed; the
    // connection ends with either side.
    virtual QMetaObject::Connection connectChanged(QObject* receiver, std::function<void()> slot) = 0;
};
