#pragma once
// The process-wide list of wind zones that the particle systems' external forces walk. Main thread only.

#include "Runtime/Utilities/LinkedList.h"

// Made on the first call (empty: the head links to itself) and freed when the process exits.
LinkedList& GetWindZoneList();
