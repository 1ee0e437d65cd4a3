#pragma once

// Registers the library's Qt resources: the images, style sheet and skins
// below ":/images/" and the built-in registry. The program and every
// plug-in instance call it when they start; registering again is harmless.
void registerResourceBundle();
