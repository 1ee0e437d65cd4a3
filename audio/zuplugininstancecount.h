#pragma once

// The number of live instances of the product's plug-in object, process
// wide. Instances count themselves on the GUI thread; the plug-in audio
// driver reads the number when it names a client's channels.
class ZuPluginInstanceCount
{
public:
    static int current();
    // Each constructor adds one, each destructor removes one.
    static void add();
    static void remove();
};
