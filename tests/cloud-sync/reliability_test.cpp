// The synchronisation under the service's faults.
#include "syncfixture.h"
