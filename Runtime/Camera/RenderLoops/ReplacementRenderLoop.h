#pragma once
// The replacement-shader loop: every visible renderer drawn with one shader chosen by the caller, its
// subshader picked per object through a tag of the object's own shader; no lights, lightmaps, fog,
// shadows or batching. Also the per-object LOD-fade set-up every loop shares. Main thread, with the
// drawing context current.

#include <cstdint>
#include <vector>

class GfxDevice;
class Matrix4x4f;
class Shader;
struct VisibleRendererRecord;
namespace Halvo
{
class Material;
}

// One drawn (renderer, material slot).
struct ReplacementObjectRecord
{
    // View-space z of the world-bounds centre; larger is nearer.
    float viewDepth;
    int32_t subShaderIndex;
    Halvo::Material* material;
    const VisibleRendererRecord* visibleRecord;
    Shader* shader;
    int32_t materialIndex;
};

typedef std::vector<ReplacementObjectRecord> ReplacementObjectList;

// Appends the slot's record, or nothing when the object's shader has no value for the tag or no subshader
// of the replacement shader carries that value. A null material draws with the default one.
void AddReplacementObject(ReplacementObjectList& records, Halvo::Material* material, Shader* replacement,
                          bool tagEmpty, int32_t tagId, const VisibleRendererRecord& visible, int materialIndex,
                          float viewDepth);

// Sorts by subshader, then nearer first, and draws every valid pass of each record's subshader.
void DrawReplacementObjects(const Matrix4x4f& viewMatrix, ReplacementObjectList& records);

// halvo_Scale becomes (0, 0, fade, invScale); "ENABLE_LOD_FADE" is on unless fade is exactly 0.999.
void SetupLODFade(GfxDevice& device, float fade, float invScale);

// The global keyword index of "ENABLE_LOD_FADE", fixed at its first use.
int GetLODFadeKeyword();
