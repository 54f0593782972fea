/*
 * Finds the closest hit for each segment of a batch in two stages. One box query around the whole
 * batch collects candidate shapes, then each segment is tested against their world boxes, and only
 * shapes whose box it touches get the exact ray test. The service pointer at file level is what
 * callers fetch; install and remove own the built-in instance behind it.
 */
#include "Runtime/Dynamics/PhysXRaycast.h"

#include <cmath>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicsManager.h"

namespace
{
IRaycast* gRaycast = nullptr;
PhysXRaycast* gInstalled = nullptr;

struct CandidateBox
{
    Vector3f centre;
    Vector3f half;
};

bool Overlap(const CandidateBox& a, const CandidateBox& b)
{
    return std::fabs(a.centre.x - b.centre.x) <= a.half.x + b.half.x &&
           std::fabs(a.centre.y - b.centre.y) <= a.half.y + b.half.y &&
           std::fabs(a.centre.z - b.centre.z) <= a.half.z + b.half.z;
}
} // namespace

int PhysXRaycast::Raycast(const dynamic_array<RaycastSegment>& segments, dynamic_array<RaycastSegmentHit>& hits,
                          int32_t layerMask, bool staticOnly)
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr || segments.empty() || hits.empty())
        return 0;
    const float inf = INFINITY;
    // The box starts inside out, so the first segment's corners replace both ends.
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (const RaycastSegment& segment : segments)
    {
        lo = min(lo, min(segment.start, segment.end));
        hi = max(hi, max(segment.start, segment.end));
    }
    // The pad gives thickness to flat boxes, such as that of an axis-aligned segment, so rounding
    // does not lose a touching shape.
    const Vector3f pad(1e-5f, 1e-5f, 1e-5f);
    lo = lo - pad;
    hi = hi + pad;

    dynamic_array<physkit::Shape*> shapes(kMemPhysicsTemp);
    dynamic_array<CandidateBox> boxes(kMemPhysicsTemp);
    shapes.resize_uninitialized(kMaxCandidates);
    boxes.resize_uninitialized(kMaxCandidates);
    const int count = scene->overlapAABBShapes(lo, hi, staticOnly ? physkit::kStaticShapes : physkit::kAllShapes,
                                               kMaxCandidates, shapes.data(), static_cast<uint32_t>(layerMask));
    for (int i = 0; i < count; ++i)
    {
        Vector3f min, max;
        shapes[i]->getWorldBounds(min, max);
        boxes[i].centre = (min + max) * 0.5f;
        boxes[i].half = (max - min) * 0.5f + pad;
    }
    if (count == 0)
        return 0;

    int written = 0;
    const int capacity = static_cast<int>(hits.size());
    for (size_t j = 0; j < segments.size() && written < capacity; ++j)
    {
        const RaycastSegment& segment = segments[j];
        const CandidateBox own = {(segment.start + segment.end) * 0.5f, Abs(segment.end - segment.start) * 0.5f};
        bool any = false;
        for (int i = 0; i < count && !any; ++i)
            any = Overlap(own, boxes[i]);
        if (!any)
            continue;
        const Vector3f d = segment.end - segment.start;
        const float h = Magnitude(d);
        // Written negated so that a NaN length is skipped too; it also keeps the division below
        // away from zero.
        if (!(h > 1e-6f))
            continue;
        const Vector3f direction = d / h;
        const CandidateBox ray = {segment.start + d * 0.5f, Abs(d * 0.5f) + pad};
        float best = INFINITY;
        Vector3f point, normal;
        for (int i = 0; i < count; ++i)
        {
            if (!Overlap(ray, boxes[i]))
                continue;
            physkit::RaycastHit hit;
            // The candidate buffers belong to this call, so the lock covers just the kit's ray
            // test.
            m_Lock.Lock();
            const bool found = shapes[i]->raycast(segment.start, direction, h, hit);
            m_Lock.Unlock();
            if (!found)
                continue;
            // Squared distances order hits like real ones: hits 2 and 3 units away compare as 4
            // and 9. On a tie the earlier candidate stays.
            const float distance = SqrMagnitude(hit.point - segment.start);
            if (distance < best)
            {
                best = distance;
                point = hit.point;
                normal = hit.normal;
            }
        }
        // A segment without a hit writes no record, so callers must match results by the stored
        // batch position.
        if (best < INFINITY)
            hits[written++] = {static_cast<int32_t>(j), point, normal};
    }
    return written;
}

IRaycast* GetRaycastInterface()
{
    return gRaycast;
}

void SetPhysicsRaycast(IRaycast* service)
{
    gRaycast = service;
}

void InstallPhysXRaycast()
{
    // No Raycast may be running now: the old instance is deleted before the pointer moves on.
    delete gInstalled;
    gInstalled = new PhysXRaycast();
    SetPhysicsRaycast(gInstalled);
}

void RemovePhysXRaycast()
{
    delete gInstalled;
    gInstalled = nullptr;
    SetPhysicsRaycast(nullptr);
}
