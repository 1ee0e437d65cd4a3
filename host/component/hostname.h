#pragma once

#include <QString>

// The name under which the module runs inside a host.
QString hostName();
