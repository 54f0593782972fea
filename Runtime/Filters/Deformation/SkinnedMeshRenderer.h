#pragma once
// The skinned mesh renderers as the player loop drives them. No skinned mesh exists yet, so the update
// does nothing beyond reporting itself. Main thread only.

struct SkinMeshInfo;

class SkinnedMeshRenderer
{
public:
    // With flag 1, skins the skinned meshes visible in this frame.
    static void UpdateAllSkinnedMeshes(int flag);
    // Frees the job's bone-matrix buffer and clears its pointer; nothing when it has none.
    static void ReleaseSkinningJob(SkinMeshInfo& info);
};
