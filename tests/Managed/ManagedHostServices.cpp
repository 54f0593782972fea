#include "tests/Managed/ManagedCaseHost.h"

void RegisterHostServices() {}
