/*
 * Keeps one process-wide observer pointer and passes reported names on to it; null names are
 * dropped.
 */
#include "Runtime/Misc/ServiceCallTrace.h"

namespace
{
ServiceCallObserver gObserver = nullptr;
}

void SetServiceCallObserver(ServiceCallObserver observer)
{
    gObserver = observer;
}

ServiceCallObserver GetServiceCallObserver()
{
    return gObserver;
}

void TraceServiceCall(const char* name)
{
    if (gObserver != nullptr && name != nullptr)
        gObserver(name);
}
