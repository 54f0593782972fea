/*
 * Runs chains of full-screen filter callbacks over a camera's image, in an opaque and a final
 * stage, and supplies the blit for them. Prepare takes a pair of camera-sized textures from the
 * pool: the first has a depth buffer, the second carries the opaque stage's result to the final
 * one. DoImageFilters passes the image from filter to filter, and the final stage gives the pair
 * back. Globals tell the blit which pair is in use, so a stage started inside another would
 * overwrite them.
 */
#include "Runtime/Camera/ImageFilters.h"

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/ColorSpace.h"

namespace
{
const char* const kImageFiltersFile = "Runtime/Camera/ImageFilters.cpp";

// True just while a filter callback runs, which keeps the depth-sharing path of
// SetRenderTargetForBlit off for other blits.
bool gBlitInFilter = false;
// The running stage's pair, for the depth-sharing blit.
RenderTexture* gFilterSource = nullptr;
RenderTexture* gFilterDestination = nullptr;
bool gReportedNoSupport = false;
// By id: a teardown that destroyed the material makes the next copy build it again.
InstanceID gBlitCopyMaterial = 0;

int ComponentIndexOf(const Behaviour* behaviour)
{
    // The -1 for a missing behaviour or game object sorts such entries ahead of real component
    // indices in AddImageFilter.
    if (behaviour == nullptr)
        return -1;
    Halvo::GameObject* gameObject = behaviour->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentIndex(behaviour) : -1;
}

// A filter texture of the current camera's size, marked as stored upside down.
RenderTexture* AcquireFilterTexture(bool depth, bool hdr)
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    GfxDevice* device = GetGraphicsDevice();
    if (manager == nullptr || device == nullptr)
        return nullptr;
    const int colorFormat = hdr ? device->GetDefaultHDRRTFormat() : device->GetDefaultRTFormat();
    // The sRGB mode is asked for just when an LDR texture is used in linear colour space.
    const int readWrite =
        !hdr && GetActiveColorSpace() == kLinearColorSpace ? kTempBufferReadWriteSRGB : kTempBufferReadWriteLinear;
    RenderTexture* texture = manager->AcquireTemporaryBuffer(kTempBufferCameraSize, kTempBufferCameraSize,
                                                    depth ? kTempBufferDepth24 : kTempBufferNoDepth, colorFormat, 0,
                                                    readWrite);
    if (texture == nullptr)
        return nullptr;
    // Creating refreshes the texel size: create first so the mark stays.
    if (!texture->IsCreated())
        texture->Create();
    texture->SetTexelSizeUpright(false);
    return texture;
}

void ReleaseToPool(RenderTexture* texture)
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    if (texture != nullptr && manager != nullptr)
        manager->ReleaseTemporaryBuffer(texture);
}

void DrawBlitQuad(GfxDevice& device, bool flipped)
{
    // Flipping changes v alone: corner (0,1) reads v 0 instead of 1. The depth of 0.1 lies inside
    // the -1 to 100 range that Blit sets up.
    static const float kCorners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    device.ImmediateBegin(kPrimitiveQuads);
    for (const float* corner : kCorners)
    {
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        device.ImmediateTexCoordAll(corner[0], flipped ? 1.0f - corner[1] : corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
}

} // namespace

ImageFilters::~ImageFilters()
{
    ReleaseToPool(m_FirstTexture);
    ReleaseToPool(m_SecondTexture);
}

// Keeps each list sorted by component index, so filters run in the order of their components. The
// search goes from the back: adding index 2 to 1, 3 passes over 3, stops at 1 and inserts between
// them. Equal indices keep the order they were added in, and with no smaller or equal index the
// entry goes first.
void ImageFilters::AddImageFilter(const ImageFilterEntry& entry)
{
    std::vector<ImageFilterEntry>& list = entry.opaque ? m_OpaqueFilters : m_FinalFilters;
    const int index = ComponentIndexOf(entry.behaviour);
    size_t at = 0;
    for (size_t i = list.size(); i > 0; --i)
    {
        if (ComponentIndexOf(list[i - 1].behaviour) <= index)
        {
            at = i;
            break;
        }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

// Looks in both lists whatever entry.opaque says, and removes repeated entries too. Walking
// backwards keeps the positions still to be visited valid after an erase.
void ImageFilters::RemoveImageFilter(const ImageFilterEntry& entry)
{
    for (std::vector<ImageFilterEntry>* list : {&m_OpaqueFilters, &m_FinalFilters})
    {
        for (size_t i = list->size(); i > 0; --i)
        {
            const ImageFilterEntry& held = (*list)[i - 1];
            if (held.behaviour == entry.behaviour && held.callback == entry.callback)
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(i - 1));
        }
    }
}

void ImageFilters::Prepare(bool force, bool hdr)
{
    // A render whose final stage never ran (its camera disabled while drawing) still holds its pair.
    ReleaseToPool(m_FirstTexture);
    ReleaseToPool(m_SecondTexture);
    m_FirstTexture = nullptr;
    m_SecondTexture = nullptr;
    if (!HasAnyFilters() && !force)
        return;
    if (!CanUseImageFilters())
    {
        if (!gReportedNoSupport)
        {
            gReportedNoSupport = true;
            LogMessageString("can't use image filters (npot-RT are not supported or RT are disabled completely)", 0,
                             kImageFiltersFile, __LINE__, kLogModeError, 0);
        }
        return;
    }
    bool opaqueToLDR = false;
    for (const ImageFilterEntry& entry : m_OpaqueFilters)
        opaqueToLDR = opaqueToLDR || entry.transformsToLDR;
    // The second texture receives the opaque stage's output, so one opaque filter that converts to
    // LDR is enough to make it LDR. Either pointer can be null when the pool gives nothing.
    m_FirstTexture = AcquireFilterTexture(true, hdr);
    m_SecondTexture = AcquireFilterTexture(false, hdr && !opaqueToLDR);
}

// Must stay the exact counterpart of the destination chosen for the opaque stage in
// DoImageFilters: the second texture is read here in just the cases where that stage wrote to it.
// If the two conditions drift apart, the final stage reads a texture nobody filled.
RenderTexture* ImageFilters::GetSourceTexture(bool needs, bool drewStraight) const
{
    if (m_OpaqueFilters.empty() || (m_FinalFilters.empty() && !needs) || (drewStraight && !needs))
        return m_FirstTexture;
    return m_SecondTexture;
}

void ImageFilters::ReleaseFilterTexture(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // The member is cleared before the release, so the end of the final stage or the next Prepare
    // does not give the same texture back twice.
    if (texture == m_FirstTexture)
        m_FirstTexture = nullptr;
    if (texture == m_SecondTexture)
        m_SecondTexture = nullptr;
    ReleaseToPool(texture);
}

void ImageFilters::DoImageFilters(RenderTexture* target, bool needs, bool opaqueStage, bool drewStraight, bool hdr)
{
    GfxDevice* device = GetGraphicsDevice();
    if (!CanUseImageFilters() || device == nullptr)
        return;
    m_OutputTexture = device->GetActiveRenderTexture();

    RenderTexture* source;
    RenderTexture* destination;
    if (opaqueStage)
    {
        source = m_FirstTexture;
        destination = needs || (!m_FinalFilters.empty() && !drewStraight) ? m_SecondTexture : target;
    }
    else
    {
        source = GetSourceTexture(needs, drewStraight);
        destination = target;
    }
    gFilterSource = source;
    gFilterDestination = destination;

    const std::vector<ImageFilterEntry>& list = opaqueStage ? m_OpaqueFilters : m_FinalFilters;
    RenderTexture* spare = nullptr;
    bool currentHDR = hdr;
    const size_t count = list.size();
    // Two textures take turns between the ends of the chain. With three filters and no LDR change,
    // the first reads the source and writes a new texture T, the second reads T and writes back
    // into the source, and the third reads the source and writes the destination. T is then left
    // as the spare and is released below.
    for (size_t i = 0; i < count; ++i)
    {
        // The callback may change the lists (a filter removing itself): work on a copy of the entry.
        const ImageFilterEntry entry = list[i];
        const bool last = i + 1 == count;
        RenderTexture* output;
        if (last)
            output = destination;
        else
        {
            if (entry.transformsToLDR && currentHDR)
            {
                // The spare is still HDR, so an LDR texture replaces it. If it belongs to the
                // pair, the member follows to the new one, or it would keep naming a released
                // texture.
                if (spare != nullptr)
                {
                    RenderTexture* fresh = AcquireFilterTexture(false, false);
                    if (spare == m_FirstTexture)
                        m_FirstTexture = fresh;
                    if (spare == m_SecondTexture)
                        m_SecondTexture = fresh;
                    ReleaseToPool(spare);
                    spare = fresh;
                }
                currentHDR = false;
            }
            output = spare != nullptr ? spare : AcquireFilterTexture(false, currentHDR);
        }
        gBlitInFilter = true;
        if (entry.callback != nullptr)
            entry.callback(entry.behaviour, source, output);
        gBlitInFilter = false;
        // The input of the converting filter is HDR and cannot serve as a later LDR output. Giving
        // it back leaves no spare, so the next step that needs one acquires an LDR texture.
        if (hdr && entry.transformsToLDR && !currentHDR && source != nullptr)
        {
            ReleaseFilterTexture(source);
            source = nullptr;
        }
        if (source != nullptr)
            source->SetTexelSizeUpright(false);
        if (!last)
        {
            spare = source;
            source = output;
        }
        // After a callback adds or removes a filter, count and the index no longer fit the list.
        if (list.size() != count)
            break;
    }

    // With no final filter to write the target, a plain copy brings the image there.
    if (!opaqueStage && needs && count == 0)
        BlitCopy(source, target);
    if (!opaqueStage || count != 0)
        m_OutputTexture = target;

    // Extra textures go back to the pool, but not the pair or the destination, which are still
    // needed or handled elsewhere. The check of spare against source prevents a double release.
    if (count == 0)
        spare = source;
    else if (source != m_FirstTexture && source != m_SecondTexture && source != destination)
        ReleaseToPool(source);
    if (spare != nullptr && spare != m_FirstTexture && spare != m_SecondTexture && spare != destination &&
        spare != source)
        ReleaseToPool(spare);
    if (!opaqueStage)
    {
        // The second texture returns to the pool just below, so the output must not go on naming
        // it.
        if (m_OutputTexture == m_SecondTexture)
            m_OutputTexture = nullptr;
        ReleaseToPool(m_FirstTexture);
        ReleaseToPool(m_SecondTexture);
        m_FirstTexture = nullptr;
        m_SecondTexture = nullptr;
    }
    gFilterSource = nullptr;
    gFilterDestination = nullptr;
    device->SetDeviceFlagC(0);
}

bool CanUseImageFilters()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.npotSupport != 0;
}

bool IsBlitInFilter()
{
    return gBlitInFilter;
}

void SetRenderTargetForBlit(RenderTexture* texture, int cubeFace)
{
    // When a filter draws into its stage's destination, the destination's colour is bound with the
    // depth of the stage's source, so the blit can test against that depth. Both surfaces must
    // have the same size; otherwise the texture is bound in the ordinary way.
    if (gBlitInFilter && texture != nullptr && texture == gFilterDestination && gFilterSource != nullptr &&
        texture->GetDataWidth() == gFilterSource->GetDataWidth() &&
        texture->GetDataHeight() == gFilterSource->GetDataHeight())
    {
        if (!texture->IsCreated())
            texture->Create();
        if (texture->IsCreated())
        {
            RenderTexture::SetActiveSurfaces(texture->GetColorSurface(), gFilterSource->GetDepthSurface(), texture,
                                             texture->GetDataWidth(), texture->GetDataHeight(), cubeFace, 0);
            return;
        }
    }
    RenderTexture::SetActive(texture, cubeFace);
}

void Blit(Texture* source, RenderTexture* destination, Halvo::Material* material, int pass, bool setTarget)
{
    // The target is set before the material check, so it changes even when nothing is drawn.
    if (setTarget)
        SetRenderTargetForBlit(destination, 0);
    GfxDevice* device = GetGraphicsDevice();
    if (material == nullptr || device == nullptr)
        return;
    bool flipped = false;
    if (source != nullptr)
    {
        // Looked up each time: the property registry may be rebuilt between uses.
        const ShaderPropertyID mainTex = Glazework::PropertyNameToID("_MainTex");
        if (material->HasProperty(mainTex))
            material->SetTexture(mainTex, source);
        // A negative texel height marks an image stored upside down, such as the filter textures,
        // and the quad then reads it with v reversed.
        flipped = source->GetTexelSizeY() < 0.0f;
    }
    MatrixState saved;
    SaveMatrixState(saved);
    LoadUnitOrtho(-1.0f, 100.0f, false);
    // The quad is in target units: a world matrix left by the last drawn object must not move it.
    device->SetWorldMatrix(Matrix4x4f::identity());
    const int passCount = material->GetPassCount();
    // A pass of -1 draws all passes in order; another value outside the material's passes draws
    // nothing and is logged. In each case the saved matrices are restored below.
    if (pass == -1)
    {
        for (int i = 0; i < passCount; ++i)
        {
            material->SetPass(i);
            DrawBlitQuad(*device, flipped);
        }
    }
    else if (pass >= 0 && pass < passCount)
    {
        material->SetPass(pass);
        DrawBlitQuad(*device, flipped);
    }
    else
        LogMessageString("Invalid pass number for Graphics.Blit", 0, kImageFiltersFile, __LINE__, kLogModeError, 0);
    LoadMatrixState(saved);
}

Halvo::Material* GetBlitCopyMaterial()
{
    if (Object* existing = Object::FindLoadedObjectByID(gBlitCopyMaterial))
        if (Halvo::Material* material = dynamic_cast<Halvo::Material*>(existing))
            return material;
    // The id no longer leads to a material. It stays 0 when the shader is not found, so the next
    // call looks again.
    gBlitCopyMaterial = 0;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    if (shader == nullptr)
        return nullptr;
    // The flags value 13 equals kHiddenMaterialFlags in HiddenMaterial.h: hidden, not saved and
    // kept across level loads.
    Halvo::Material* material = Halvo::Material::CreateMaterial(shader, 13);
    if (material != nullptr)
        gBlitCopyMaterial = material->GetInstanceID();
    return material;
}

void BlitCopy(Texture* source, RenderTexture* destination)
{
    Blit(source, destination, GetBlitCopyMaterial(), -1, true);
}
