#pragma once
// The skinned mesh renderers as the player loop drives them. No skinned mesh exists yet, so the update
// does nothing beyond reporting itself. Main thread only.

class SkinnedMeshRenderer
{
public:
    // With flag 1, skins the skinned meshes visible in this frame.
    static void UpdateAllSkinnedMeshes(int flag);
};
