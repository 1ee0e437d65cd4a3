#pragma once

#include "framework/sdkbase/funknown.h"

#include <string>

// The name a host context tells as IHostApplication, for the log: "none"
// without a context, "unknown" when it is no host application.
std::string moxHostName(Tarvik::FUnknown* context);
