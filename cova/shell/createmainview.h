#pragma once

class ZuGenericPlugView;
class ZuObject;

// The main window of the application mode: stand-alone a CovaPlugView,
// otherwise a CovaExtensionView; null when none was made.
ZuGenericPlugView* createMainView(ZuObject* owner);
