#include "Runtime/Camera/OcclusionKit.h"

namespace
{
OcclusionKit gNoOcclusionKit;
OcclusionKit* gKit = nullptr;
} // namespace

OcclusionTome* OcclusionKit::LoadTome(const uint8_t*, size_t)
{
    return nullptr;
}

size_t OcclusionKit::GetTomeSize(const OcclusionTome*) const
{
    return 0;
}

void OcclusionKit::ReleaseTome(OcclusionTome*) {}

int OcclusionKit::GetObjectCount(const OcclusionTome*) const
{
    return 0;
}

int OcclusionKit::GetObjectUserID(const OcclusionTome*, int) const
{
    return -1;
}

bool OcclusionKit::HasGates(const OcclusionTome*) const
{
    return false;
}

size_t OcclusionKit::GetPortalStateSize(const OcclusionTome*) const
{
    return 0;
}

size_t OcclusionKit::GetResultsSize(const OcclusionTome*) const
{
    return 0;
}

OcclusionQuery* OcclusionKit::CreateQuery(const OcclusionTome*)
{
    return nullptr;
}

void OcclusionKit::DestroyQuery(OcclusionQuery*) {}

void OcclusionKit::SetPortalStates(OcclusionQuery*, uint8_t*) {}

bool OcclusionKit::QueryVisibleObjects(OcclusionQuery*, const CullingParameters&, int, void*, int*, size_t& count)
{
    count = 0;
    return false;
}

bool OcclusionKit::IsBoxVisible(const void*, const AABB&) const
{
    return true;
}

OcclusionKit& GetOcclusionKit()
{
    return gKit != nullptr ? *gKit : gNoOcclusionKit;
}

void SetOcclusionKit(OcclusionKit* kit)
{
    gKit = kit;
}
