#pragma once

#include <QObject>

class ZuProgressHandler;

// The catalogue of plug-ins: the folders it walks and the plug-ins found
// there. No folder is configured yet, so a walk finds nothing.
class ZuPlugins : public QObject
{
    Q_OBJECT

public:
    // Modules seen by a walk: all of them, those that passed their test,
    // those that failed it.
    struct ScanCount
    {
        int total = 0;
        int passed = 0;
        int failed = 0;
    };

    ZuPlugins();

    // Walks the folders (reporting to the receiver when one is given), then
    // emits pluginsAdded and changed.
    virtual ScanCount scanFolders(ZuProgressHandler* progress);

signals:
    void pluginsAdded();
    void editorAlwaysOnTopChanged(bool state);
    void changed();
};
