#pragma once
// A record of calls into the stand-ins of the neighbouring subsystems: each entry point reports its
// qualified name here, so the player loop and level loading can be checked for the order they call in.
// Nothing happens without an observer. Main thread only; the observer is not owned.

typedef void (*ServiceCallObserver)(const char* name);

// Null removes the observer.
void SetServiceCallObserver(ServiceCallObserver observer);
ServiceCallObserver GetServiceCallObserver();
// name is the qualified function name, e.g. "ParticleSystem::BeginUpdateAll".
void TraceServiceCall(const char* name);
