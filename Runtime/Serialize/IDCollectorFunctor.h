#pragma once
// Gathers the closure of objects reachable from a root through persistent pointers whose enclosing
// fields carry meta flag 0x40. Objects not in memory are loaded on the way. The id set belongs to the
// caller and must outlive the functor. Main thread (loading takes the persistent manager's locks).

#include <cstdint>
#include <set>

#include "Runtime/Serialize/GenerateIDFunctor.h"

typedef std::set<InstanceID> InstanceIDSet;

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(InstanceIDSet& ids) : m_IDs(ids) {}

    // Never changes the id; collects it and walks its object's pointers when flags hold 0x40.
    InstanceID MapInstanceID(InstanceID id, uint32_t metaFlags) override;

private:
    InstanceIDSet& m_IDs;
};

// Collects object and everything it reaches into ids.
void CollectPPtrs(Object& object, InstanceIDSet& ids);
