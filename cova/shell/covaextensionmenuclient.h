#pragma once

#include "host/component/zuhostmenuclient.h"

// The one editor view the plug-in offers a host, by name; the in-host
// process object creates it for the same name.
constexpr char kEditorCovaViewName[] = "EditorCovaView";

// Tells a host which editor view the plug-in offers: one item, the
// extension view.
class CovaExtensionMenuClient : public ZuHostMenuClient
{
public:
    CovaExtensionMenuClient();
};
