/*
 * Holds the list as a function-local static, so callers share one instance.
 */
#include "Runtime/Shaders/WindZoneList.h"

LinkedList& GetWindZoneList()
{
    static LinkedList s_WindZones;
    return s_WindZones;
}
