#pragma once

namespace Tarvik {
class IPlugFactory;
namespace Mox {

// The entry points a plug-in module exports, looked up by name.
// Optional; false: the module refuses to run.
constexpr const char* kInitDllName = "InitDll";
using InitDllFunction = bool (*)();
// The module's factory with one reference, or null.
constexpr const char* kGetPluginFactoryName = "GetPluginFactory";
using GetPluginFactoryFunction = IPlugFactory* (*)();
// Optional; called before the module is unloaded.
constexpr const char* kExitDllName = "ExitDll";
using ExitDllFunction = bool (*)();

} // namespace Mox
} // namespace Tarvik
