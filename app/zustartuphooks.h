#pragma once

// Hands the lower layers what they call above themselves: the control
// toolkit's panels, menus and font substitutes, the widgets tracks make of
// themselves, the plug-in catalogue the insert racks list, and the shell's
// main view for the product's plug-in node. The program and every plug-in
// instance call it when they start; calling it again changes nothing.
void installStartupHooks();
