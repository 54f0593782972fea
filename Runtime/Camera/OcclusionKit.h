#pragma once
// The occlusion-culling runtime as the scene settings and the renderer scene use it: load, size and release
// a level's occlusion data (the tome), and answer portal-visibility queries. The base class answers "none"
// to everything; the built-in kit reads the engine's own tome format (OcclusionTomeFormat.h): per view cell
// a set of visible objects, which it narrows by the frustum. Another kit can be installed (tests). Main
// thread only.

#include <cstddef>
#include <cstdint>

#include "core-math/AABB.h"

struct CullingParameters;

// Opaque to everything but the kit that made them.
struct OcclusionTome;
struct OcclusionQuery;

class OcclusionKit
{
public:
    virtual ~OcclusionKit() {}

    // A tome made from the bytes (copied), or null for empty or unreadable data.
    virtual OcclusionTome* LoadTome(const uint8_t* bytes, size_t count);
    // The bytes of the tome's one contiguous block; 0 for none.
    virtual size_t GetTomeSize(const OcclusionTome* tome) const;
    // Releasing none does nothing.
    virtual void ReleaseTome(OcclusionTome* tome);

    // The tome's static objects; object i stands for the renderer its user id names.
    virtual int GetObjectCount(const OcclusionTome* tome) const;
    virtual int GetObjectUserID(const OcclusionTome* tome, int index) const;
    virtual bool HasGates(const OcclusionTome* tome) const;
    // Bytes of the gate-state buffer a query of the tome needs.
    virtual size_t GetPortalStateSize(const OcclusionTome* tome) const;

    // Bytes of the results buffer a query of the tome fills, for the tome's own object count.
    virtual size_t GetResultsSize(const OcclusionTome* tome) const;

    virtual OcclusionQuery* CreateQuery(const OcclusionTome* tome);
    virtual void DestroyQuery(OcclusionQuery* query);
    virtual void SetPortalStates(OcclusionQuery* query, uint8_t* states);

    // Runs the query for the view cell with the parameters' world-to-clip matrix, reference position and
    // extra planes; writes the indices of the visible static objects (at most the tome's object count) and
    // their count, and fills results (GetResultsSize bytes). True when the list is final (no frustum test
    // of its own needed).
    virtual bool QueryVisibleObjects(OcclusionQuery* query, const CullingParameters& parameters, int viewCell,
                                     void* results, int* indices, size_t& count);
    // Whether the box can be seen according to the results of the last query.
    virtual bool IsBoxVisible(const void* results, const AABB& box) const;
};

// The engine's tome kit. A tome is the validated copy of the bytes, 16-byte aligned, whose size is the
// bytes' count. A query lists the objects of its view cell's set (every object for a view cell outside
// the tome) and never calls its list final: the scene tests them against the frustum. The results hold
// the frustum, so the box test is the frustum test.
class TomeOcclusionKit : public OcclusionKit
{
public:
    // Empty bytes give none quietly (a level without occlusion data); invalid ones give none with a log.
    OcclusionTome* LoadTome(const uint8_t* bytes, size_t count) override;
    size_t GetTomeSize(const OcclusionTome* tome) const override;
    void ReleaseTome(OcclusionTome* tome) override;
    int GetObjectCount(const OcclusionTome* tome) const override;
    int GetObjectUserID(const OcclusionTome* tome, int index) const override;
    bool HasGates(const OcclusionTome* tome) const override;
    // One byte per gate.
    size_t GetPortalStateSize(const OcclusionTome* tome) const override;
    size_t GetResultsSize(const OcclusionTome* tome) const override;
    OcclusionQuery* CreateQuery(const OcclusionTome* tome) override;
    void DestroyQuery(OcclusionQuery* query) override;
    void SetPortalStates(OcclusionQuery* query, uint8_t* states) override;
    bool QueryVisibleObjects(OcclusionQuery* query, const CullingParameters& parameters, int viewCell,
                             void* results, int* indices, size_t& count) override;
    bool IsBoxVisible(const void* results, const AABB& box) const override;
    // The view-cell count of a tome; 0 for none.
    int GetViewCellCount(const OcclusionTome* tome) const;
};

// The kit in use: the built-in tome kit unless another was installed.
OcclusionKit& GetOcclusionKit();
// Not owned; null restores the built-in kit.
void SetOcclusionKit(OcclusionKit* kit);
