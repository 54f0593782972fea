#pragma once
// The raycast service: batches of short segments tested against the physics world's shapes in one call,
// from job worker threads (the particle collision module). The physics start-up installs the kit-backed
// service and the shutdown removes it; before and after, GetRaycastInterface answers null.
//
// Threading: Raycast may run on several workers at once between physics steps; only the kit's per-shape
// ray tests are serialised (one FastMutex). Install, remove and set run on the main thread.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Threads/FastMutex.h"
#include "core-math/Vector3.h"

struct RaycastSegment
{
    int32_t userIndex; // the caller's; not read
    Vector3f start;
    Vector3f end;
};

struct RaycastSegmentHit
{
    int32_t segment; // position in the batch
    Vector3f point;
    Vector3f normal;
};

class IRaycast
{
public:
    IRaycast() = default;
    IRaycast(const IRaycast&) = delete;
    IRaycast& operator=(const IRaycast&) = delete;

    // Writes at most one hit per segment from hits' first element on, never past hits' size; the count
    // written.
    virtual int Raycast(const dynamic_array<RaycastSegment>& segments, dynamic_array<RaycastSegmentHit>& hits,
                        int32_t layerMask, bool staticOnly) = 0;

protected:
    ~IRaycast() {}
};

class PhysXRaycast final : public IRaycast
{
public:
    int Raycast(const dynamic_array<RaycastSegment>& segments, dynamic_array<RaycastSegmentHit>& hits,
                int32_t layerMask, bool staticOnly) override;

    enum
    {
        kMaxCandidates = 256
    };

private:
    FastMutex m_Lock;
};

IRaycast* GetRaycastInterface();
void SetPhysicsRaycast(IRaycast* service);
void InstallPhysXRaycast();
void RemovePhysXRaycast();
