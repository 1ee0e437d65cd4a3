#pragma once

#include <QtGlobal>

// Qt's resource macros declare their functions in the enclosing scope,
// which must be the global one.

// Unloads the library's "images" resource bundle.
inline void dropImagesResourceBundle()
{
    Q_CLEANUP_RESOURCE(images);
}

// Loads the local service's "cloudresources" bundle.
inline void initCloudResources()
{
    Q_INIT_RESOURCE(cloudresources);
}
