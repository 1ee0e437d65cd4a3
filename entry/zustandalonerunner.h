#pragma once

// The stand-alone program: application object with its single-instance
// guard, core modules, main window and event loop; answers the exit code.
// Called with the application mode already stand-alone. Without a display
// it says so and answers 1, having made nothing. SIGXFSZ is ignored while it
// runs, so a write over the file size limit fails as on a full disk.
int runStandaloneApplication(int& argc, char** argv);

// Whether the current audio system runs a driver.
bool isAudioDriverLoaded();

// The controls' shared gradient colours, and the executable's folder as the
// working directory; always true.
bool prepareApplicationDirectory();

// Stores the product's module identifier as the process-wide bundle identifier.
void storeModuleIdentifier();
