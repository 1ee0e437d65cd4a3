#pragma once

// The users the entry points count: every init adds one, every exit takes
// one away; the idle pump lives from the first init to the last exit. Only
// the GUI thread that calls the entry points touches it.
class ZuEntryUsers
{
public:
    // Creates the idle pump when there is none, then counts the user.
    static void initialise();
    // Without an idle pump nothing; otherwise the last user deletes it.
    static void exit();

    // Users counted and not yet ended.
    static int count();
};
