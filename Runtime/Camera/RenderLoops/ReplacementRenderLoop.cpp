/*
 * Draws a visible list with one caller-chosen shader in three steps: a record is made for each
 * usable material slot, the records are sorted, and each is drawn with the passes of its chosen
 * subshader. The records hold pointers into the visible list, which therefore has to stay
 * unchanged until the drawing is done. The LOD-fade helpers are separate from that path and set
 * global shader state for one object at a time.
 */
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/ShaderKeywords.h"
#include "External/glazework/Library/SubShader.h"
#include "External/glazework/Library/TagRegistry.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/RenderLoops/IntroSort.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"

namespace
{
struct ReplacementLess
{
    // Depth is view-space z, so the greater value is the nearer one: within one subshader, -3 is
    // drawn before -10. Nearer surfaces then fill the depth buffer first.
    bool operator()(const ReplacementObjectRecord& a, const ReplacementObjectRecord& b) const
    {
        if (a.subShaderIndex != b.subShaderIndex)
            return a.subShaderIndex < b.subShaderIndex;
        return a.viewDepth > b.viewDepth;
    }
};
} // namespace

int GetLODFadeKeyword()
{
    static const int keyword = ShaderKeyword::Create("ENABLE_LOD_FADE");
    return keyword;
}

// The keyword is global, so it has to be switched off as well as on, or an object would inherit
// the fade of the one before it. A fade of 0.5 with invScale 2 gives (0, 0, 0.5, 2) and the
// keyword on.
void SetupLODFade(GfxDevice& device, float fade, float invScale)
{
    device.ResetTransformStateA(invScale);
    device.GetBuiltinParamValues().SetInstanceVectorParam(kShaderInstanceVecScale,
                                                          Vector4f(0.0f, 0.0f, fade, invScale));
    // 0.999 is what a renderer outside any fading LOD group carries.
    if (fade != 0.999f)
        Glazework::EnableGlobalKeyword(GetLODFadeKeyword());
    else
        Glazework::DisableGlobalKeyword(GetLODFadeKeyword());
}

void AddReplacementObject(ReplacementObjectList& records, Halvo::Material* material, Shader* replacement,
                          bool tagEmpty, int32_t tagId, const VisibleRendererRecord& visible, int materialIndex,
                          float viewDepth)
{
    if (material == nullptr)
        material = Halvo::Material::GetDefault();
    if (material == nullptr || replacement == nullptr)
        return;
    // An empty tag gives each object subshader 0 without looking at its own shader.
    int subShaderIndex = 0;
    if (!tagEmpty)
    {
        Shader* own = material->GetShader();
        const IntShader* ownParsed = own != nullptr ? own->GetParsedShader() : nullptr;
        const IntShader* replacementParsed = replacement->GetParsedShader();
        if (ownParsed == nullptr || replacementParsed == nullptr)
            return;
        // The object's own shader supplies the value and the replacement is searched for it. If
        // the tag's value here is 7 and the replacement's third subshader carries 7, the index is
        // 2; with no such subshader the slot is left out.
        const int32_t value = ownParsed->GetTag(tagId, true);
        if (value == -1)
            return;
        subShaderIndex = replacementParsed->FindSubShaderWithTag(tagId, value);
        if (subShaderIndex == -1)
            return;
    }
    ReplacementObjectRecord& record = records.emplace_back();
    record.viewDepth = viewDepth;
    record.subShaderIndex = subShaderIndex;
    record.material = material;
    record.visibleRecord = &visible;
    record.shader = replacement;
    record.materialIndex = materialIndex;
}

// The sort works in place, so the caller's list comes back reordered.
void DrawReplacementObjects(const Matrix4x4f& viewMatrix, ReplacementObjectList& records)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    if (!records.empty())
        IntroSort(records.data(), records.data() + records.size(), ReplacementLess());
    device->SetViewMatrix(viewMatrix);
    for (const ReplacementObjectRecord& record : records)
    {
        device->ResetTransformStateA(1.0f);
        const IntShader* parsed = record.shader->GetParsedShader();
        // The index 0 given for an empty tag was not compared with the subshader count when the
        // record was made, so a shader without subshaders is caught here.
        if (parsed == nullptr || record.subShaderIndex < 0 || record.subShaderIndex >= parsed->GetSubShaderCount())
            continue;
        const SubShader& subShader = parsed->GetSubShader(record.subShaderIndex);
        const VisibleRendererRecord& visible = *record.visibleRecord;
        BaseRenderer& renderer = *visible.renderer;
        const int passCount = subShader.GetValidPassCount();
        for (int pass = 0; pass < passCount; ++pass)
        {
            // The pass comes from the replacement shader while the material stays the object's
            // own. Null channels skip this pass only; the later ones are still tried.
            const ChannelAssignments* channels =
                record.material->SetPassWithShader(pass, record.shader, record.subShaderIndex);
            if (channels == nullptr)
                continue;
            SetObjectMatrixOnDevice(visible.transformInfo.worldMatrix, visible.transformInfo.transformType);
            renderer.Render(renderer.GetSubsetIndex(record.materialIndex), *channels);
        }
    }
}

void RenderWithReplacementShader(Camera& camera, const VisibleRendererList& visible, Shader* shader, const char* tag)
{
    const bool tagEmpty = tag == nullptr || tag[0] == '\0';
    // A null tag is treated like an empty one; the id is then not used for choosing a subshader.
    const int32_t tagId = Glazework::GetTagID(tag != nullptr ? tag : "");
    const Matrix4x4f view = camera.GetWorldToCameraMatrix();
    ReplacementObjectList records;
    records.reserve(visible.size());
    for (const VisibleRendererRecord& record : visible)
    {
        BaseRenderer* renderer = record.renderer;
        if (renderer == nullptr)
            continue;
        // The third row of the view matrix times the centre gives its view-space z. It is worked
        // out once per renderer, so the slots of one renderer share a depth. With an identity
        // view, a centre at (0, 0, -10) gives -10.
        const Vector3f c = record.transformInfo.worldAABB.GetCenter();
        const float viewDepth = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
        const int count = renderer->GetMaterialCount();
        for (int slot = 0; slot < count; ++slot)
        {
            Halvo::Material* material = renderer->GetMaterial(slot);
            AddReplacementObject(records, material, shader, tagEmpty, tagId, record, slot, viewDepth);
        }
    }
    DrawReplacementObjects(view, records);
}
