/*
 * Decides whether a pass can run, then binds its state, texture stages and vertex channels, or
 * copies the screen when it is a grab pass. IsSupported creates the texture combiners that
 * ApplyPass later hands to the device, so it has to succeed first, and again after
 * SetTextureStages. GetChannels fills the channel assignments that ApplyPass returns when the
 * state supplies none from a program. Grabbed textures sit in globals shared by all passes until
 * ReleaseGrabTextures gives them back or ForgetGrabTextures drops the pointers.
 */
#include "External/glazework/Library/Pass.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "External/glazework/Library/GlazeworkProgram.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderView.h"
#include "Runtime/Shaders/VertexChannels.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The index is the light mode kind, so the order must agree with the kLightMode constants:
// ParseLightMode stores the index it finds here, and GetLightModeName reads by it.
const char* const kLightModeNames[Glazework::kLightModeKindCount] = {
    "ALWAYS",      "VERTEX",      "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD",  "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR"};

// Vertex inputs: all texture coordinates at once, and the first single coordinate set.
const int kTargetAllTexCoords = 4;
const int kTargetTexCoordBase = 5;
const int kMaxTexCoordTargets = 8;

// Render-texture colour formats of a grab: half-float for cameras rendering in high dynamic range.
const int kGrabFormatHDR = 9;
const int kGrabFormatDefault = 7;

// A grab buffer kept under its property id, so that later passes using the same name share one
// copy of the screen.
struct NamedGrabTexture
{
    int32_t name;
    RenderTexture* texture;
};

// Holds the latest grab made without a name. Each such grab releases and replaces it, so the
// pointer must not be kept across grabs.
RenderTexture* gSharedGrabTexture = nullptr;
std::vector<NamedGrabTexture> gNamedGrabTextures;

void ReleaseGrabBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
        manager->ReleaseTemporaryBuffer(texture);
}

// Null when there is no buffer manager; ApplyGrabPass then gives up without binding a texture.
RenderTexture* AcquireGrabBuffer(int width, int height, bool hdr)
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    if (manager == nullptr)
        return nullptr;
    return manager->AcquireTemporaryBuffer(width, height, kTempBufferDepth24, hdr ? kGrabFormatHDR : kGrabFormatDefault, 0,
                                  kTempBufferReadWriteDefault);
}
} // namespace

namespace Glazework
{
const char* GetLightModeName(int kind)
{
    return kind >= 0 && kind < kLightModeKindCount ? kLightModeNames[kind] : nullptr;
}

void ReleaseGrabTextures()
{
    ReleaseGrabBuffer(gSharedGrabTexture);
    gSharedGrabTexture = nullptr;
    for (const NamedGrabTexture& grab : gNamedGrabTextures)
        ReleaseGrabBuffer(grab.texture);
    gNamedGrabTextures.clear();
}

// Gives nothing back to the buffer manager, so it suits only a state where the buffers are already
// gone; otherwise they would stay acquired.
void ForgetGrabTextures()
{
    gSharedGrabTexture = nullptr;
    gNamedGrabTextures.clear();
}

RenderTexture* GetSharedGrabTexture()
{
    return gSharedGrabTexture;
}

int GetNamedGrabTextureCount()
{
    return static_cast<int>(gNamedGrabTextures.size());
}
} // namespace Glazework

// The count starts at 1 for the creator, whose Release deletes the pass if nobody else has taken a
// reference.
Pass::Pass(int kind)
    : m_ProgramChannelMask(0), m_Kind(kind), m_StageCount(0), m_Stages(nullptr), m_RefCount(1), m_LightMode(0),
      m_GrabTextureName(-1), m_SpreadTexCoordSource(-1)
{
}

Pass::~Pass()
{
    delete[] m_Stages;
    if (m_Combiners.IsValid())
    {
        if (GfxDevice* device = GetGraphicsDevice())
            device->DeleteTextureCombiners(m_Combiners);
    }
}

void Pass::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

void Pass::SetTextureStages(const Glazework::TextureStage* stages, int count)
{
    // The device's combiners point at the old stages; the next support test makes new ones.
    if (m_Combiners.IsValid())
        if (GfxDevice* device = GetGraphicsDevice())
            device->DeleteTextureCombiners(m_Combiners);
    m_Combiners = TextureCombinersHandle();
    delete[] m_Stages;
    m_Stages = nullptr;
    m_StageCount = 0;
    // Null or a count of zero or less is a valid way to clear the stages; the old ones are gone by
    // this point.
    if (stages == nullptr || count <= 0)
        return;
    // The stages are copied, so the caller keeps its own array and may free it afterwards.
    m_Stages = new Glazework::TextureStage[static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i)
        m_Stages[i] = stages[i];
    m_StageCount = count;
}

int Pass::ParseLightMode()
{
    // Not cached: a library clean-up renumbers the tags.
    const int32_t lightModeTag = Glazework::GetTagID("LIGHTMODE");
    // Without a LIGHTMODE tag the fixed-function lighting switch decides the kind.
    int kind = m_State.lighting ? Glazework::kLightModeVertex : Glazework::kLightModeAlways;
    Glazework::TagMap::const_iterator lightMode = m_Tags.find(lightModeTag);
    if (lightMode != m_Tags.end())
    {
        const std::string& value = Glazework::GetTagName(lightMode->second);
        kind = -1;
        for (int i = 0; i < Glazework::kLightModeKindCount && kind == -1; ++i)
            if (StrICmp(value, kLightModeNames[i]) == 0)
                kind = i;
        if (kind == -1)
        {
            ErrorString("Invalid lightMode: " + value);
            // An unknown name falls back to ALWAYS, so the value packed below is a valid index
            // into the name table.
            kind = Glazework::kLightModeAlways;
        }
    }
    uint32_t bit = 0;
    Glazework::TagMap::const_iterator options = m_Tags.find(Glazework::GetTagID("REQUIREOPTIONS"));
    if (options != m_Tags.end())
    {
        std::string value = Glazework::GetTagName(options->second);
        for (char& c : value)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        // A substring search, so the option is found anywhere in a value that lists several.
        if (value.find("SOFTVEGETATION") != std::string::npos)
            bit = 1;
    }
    // The kind goes into bits 16 and up and the vegetation option into bit 0: kind 5 with the
    // option gives 0x50001.
    m_LightMode = bit | (static_cast<uint32_t>(kind) << 16);
    return kind;
}

bool Pass::IsSupported(const Glazework::PropertySheet* sheet)
{
    // The grab buffer takes the size of the camera or render target, which need not be a power of
    // two, hence the test for such textures.
    if (m_Kind == kGrab)
        return RenderTexture::IsEnabled() && gGraphicsCaps.npotSupport >= 1 && gGraphicsCaps.hasRenderToTexture;
    if (m_Kind != kNormal)
        return false;
    // Without a fixed-function pipeline nothing can stand in for a missing stage, so both programs
    // are required.
    if (!gGraphicsCaps.hasFixedFunction &&
        (m_State.programs[kShaderVertex] == nullptr || m_State.programs[kShaderFragment] == nullptr))
        return false;
    if (!m_State.IsSupportedOnDevice())
        return false;
    // Combiners are made once and kept until the stages change. Later calls return here, so the
    // sheet they pass no longer has any influence.
    if (m_Combiners.IsValid())
        return true;
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return false;
    m_Combiners = device->CreateTextureCombiners(m_StageCount, m_Stages, sheet);
    return m_Combiners.IsValid();
}

const ChannelAssignments* Pass::ApplyPass(const Glazework::PropertySheet* sheet)
{
    if (m_Kind == kGrab)
    {
        ApplyGrabPass();
        return nullptr;
    }
    if (m_Kind != kNormal)
        return nullptr;
    // The state has to be applied before the question below is asked: combiners are set only if no
    // fragment shader is active afterwards.
    const ChannelAssignments* programChannels = m_State.Apply(sheet);
    GfxDevice* device = GetGraphicsDevice();
    if (device != nullptr && !device->IsShaderActive(kShaderFragment))
        device->SetTextureCombiners(m_Combiners, sheet);
    if (programChannels != nullptr)
        return programChannels;
    // Some stages were still waiting for their texture when the channels were worked out; by now
    // it may have been bound.
    if (m_SpreadTexCoordSource != -1)
        SpreadTexCoords(sheet);
    return &m_Channels;
}

void Pass::ApplyGrabPass()
{
    Rectf cameraRect;
    Matrix4x4f cameraProjection;
    bool hdr = false;
    // With no camera there is nothing to grab; buffers from earlier grabs stay as they are.
    if (GetRenderViewHooks().currentCamera == nullptr ||
        !GetRenderViewHooks().currentCamera(cameraRect, cameraProjection, hdr))
        return;
    int width, height;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        width = active->GetDataWidth();
        height = active->GetDataHeight();
    }
    else
    {
        width = static_cast<int>(std::lround(cameraRect.width));
        height = static_cast<int>(std::lround(cameraRect.height));
    }

    RenderTexture* texture = nullptr;
    bool copy = true;
    if (m_GrabTextureName == -1)
    {
        // The old buffer goes back before the new one is requested, so the two are never held at
        // once.
        ReleaseGrabBuffer(gSharedGrabTexture);
        gSharedGrabTexture = AcquireGrabBuffer(width, height, hdr);
        texture = gSharedGrabTexture;
    }
    else
    {
        // A name already grabbed is bound again without a copy. Later passes therefore see the
        // screen as it was at the first grab, until the list is cleared.
        for (const NamedGrabTexture& grab : gNamedGrabTextures)
            if (grab.name == m_GrabTextureName && grab.texture != nullptr)
            {
                texture = grab.texture;
                copy = false;
                break;
            }
        if (texture == nullptr)
        {
            texture = AcquireGrabBuffer(width, height, hdr);
            gNamedGrabTextures.push_back({m_GrabTextureName, texture});
        }
    }
    if (texture == nullptr)
        return;
    if (copy)
    {
        const Rectf& screen = cameraRect;
        texture->GrabPixels(static_cast<int>(screen.x), static_cast<int>(screen.y), static_cast<int>(screen.width),
                            static_cast<int>(screen.height));
        texture->SetTexelSizeUpright(true);
    }
    texture->SetFilterMode(kTexFilterBilinear);
    const ShaderPropertyID name =
        m_GrabTextureName != -1 ? m_GrabTextureName : Glazework::PropertyNameToID("_GrabTexture");
    Glazework::TexEnv* env = texture->SetGlobalTexture(name);
    if (env == nullptr)
        return;
    GfxDevice* device = GetGraphicsDevice();
    const bool flips = device != nullptr && !device->UsesUprightRenderTextures();
    // Maps clip space from -1..1 to 0..1: x = -1 gives -0.5 + 0.5 = 0 and x = 1 gives 1. For y the
    // sign depends on the device: y = 1 gives 1 when flips is set and 0 otherwise.
    Matrix4x4f clipToTexture;
    clipToTexture.SetIdentity();
    clipToTexture.Get(0, 0) = 0.5f;
    clipToTexture.Get(0, 3) = 0.5f;
    clipToTexture.Get(1, 1) = flips ? 0.5f : -0.5f;
    clipToTexture.Get(1, 3) = 0.5f;
    clipToTexture.Get(2, 2) = 0.5f;
    clipToTexture.Get(2, 3) = 0.5f;
    Matrix4x4f matrix;
    // Projection and mapping are joined into one matrix because eye-linear generation feeds it
    // eye-space positions, which must come out as screen positions in the texture.
    MultiplyMatrices4x4(&clipToTexture, &cameraProjection, &matrix);
    env->SetMatrix(matrix);
    env->SetTexGen(kTexGenEyeLinear);
}

void Pass::BindTexCoordsOfTexture(int32_t texture, int coordinateIndex, const Glazework::PropertySheet* sheet)
{
    const Glazework::TexEnv* env = Glazework::LookupTexEnv(texture, kTexDimAny, sheet);
    // A texture that cannot be found counts as having no coordinate generation, so it gets the
    // mesh's coordinates by default.
    const int texGen = env != nullptr ? env->GetTexGen() : kTexGenDisabled;
    switch (texGen)
    {
    // These modes compute coordinates from the normal, so the mesh must supply normals and no
    // texture coordinates are bound for this texture.
    case kTexGenSphereMap:
    case kTexGenCubeReflect:
    case kTexGenCubeNormal:
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        break;
    // Generated from the vertex position, which GetChannels has already bound.
    case kTexGenObject:
        break;
    default:
        // Each unit reads the mesh's first coordinate set; only the target differs. Indices
        // outside 0..7 have no target and are skipped.
        if (coordinateIndex >= 0 && coordinateIndex < kMaxTexCoordTargets)
            m_Channels.Bind(kShaderChannelTexCoord0, kTargetTexCoordBase + coordinateIndex);
        break;
    }
}

// Textures a shader does not declare (a halo's falloff, a flare's image) live in the global sheet, often
// bound only after the shader was built; stages still without coordinates are tried again at each apply.
void Pass::SpreadTexCoords(const Glazework::PropertySheet* sheet)
{
    const Glazework::PropertySheet* global = Glazework::GetGlobalProperties();
    bool pending = false;
    for (int i = 0; i < m_StageCount && i < kMaxTexCoordTargets; ++i)
    {
        // A stage that already has a source keeps it, so repeated calls touch only the open ones.
        if (m_Channels.GetSourceForTarget(kTargetTexCoordBase + i) != -1)
            continue;
        const int32_t texture = m_Stages[i].texture;
        const Glazework::TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(texture) : nullptr;
        if (env == nullptr && global != nullptr)
            env = global->GetTexEnv(texture);
        // Neither sheet knows the texture yet, so the spread stays open for another try. A texture
        // that generates its own coordinates is neither bound nor waited for.
        if (env == nullptr)
            pending = true;
        else if (env->GetTexGen() == kTexGenDisabled)
            m_Channels.Bind(m_SpreadTexCoordSource, kTargetTexCoordBase + i);
    }
    // Nothing is left to wait for; -1 makes ApplyPass skip this work from now on.
    if (!pending)
        m_SpreadTexCoordSource = -1;
}

uint32_t Pass::GetChannels(const Glazework::PropertySheet* sheet)
{
    const bool hasVertexProgram = m_State.programs[kShaderVertex] != nullptr;
    // Bindings that exist, whether declared or left by an earlier call, are only completed here.
    // The channels are derived from lighting, colour material and textures only when there are
    // none.
    if (m_Channels.GetTargetMap() != 0)
    {
        if (!hasVertexProgram)
        {
            // A pass shared by several shaders comes here again with the binding already spread.
            const int source = m_Channels.GetSourceForTarget(kTargetAllTexCoords);
            if (source != -1)
                m_SpreadTexCoordSource = source;
            if (m_SpreadTexCoordSource != -1)
                SpreadTexCoords(sheet);
        }
        // The combined target is shorthand for the single stages and must be gone before the
        // source map is read. Without a vertex program its source lives on in
        // m_SpreadTexCoordSource, which is why a second call finds -1 here and keeps the earlier
        // value.
        m_Channels.Unbind(kTargetAllTexCoords);
        if (!hasVertexProgram)
            m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        return m_Channels.GetSourceMap() | m_ProgramChannelMask;
    }

    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (m_State.lighting)
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (m_State.colorMaterial != kColorMatDisabled)
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    for (int i = 0; i < m_StageCount; ++i)
        BindTexCoordsOfTexture(m_Stages[i].texture, i, sheet);
    Glazework::Program* fragment = m_State.programs[kShaderFragment];
    // A fragment program behind fixed-function vertex processing can sample textures that no stage
    // lists, so their coordinates are bound from its own texture parameters, variant by variant.
    if (fragment != nullptr && !hasVertexProgram)
    {
        for (int s = 0; s < fragment->GetSubProgramCount(); ++s)
        {
            const GpuProgramParameters& params = fragment->GetSubProgram(s)->GetParams(0);
            for (const GpuProgramParameters::TextureParameter& param : params.GetTextureParams())
                BindTexCoordsOfTexture(param.m_Name, param.m_Index, sheet);
        }
    }
    return m_Channels.GetSourceMap() | m_ProgramChannelMask;
}

Glazework::TexEnv* Pass::GetTexEnvForStage(const Glazework::TextureStage& stage, const Glazework::PropertySheet* sheet)
{
    Glazework::TexEnv* env = Glazework::LookupTexEnv(stage.texture, kTexDimAny, sheet);
    // The matrix property is written into the environment, not the stage, so the last stage to set
    // one decides for everyone using that environment.
    if (env != nullptr && stage.matrix != -1)
        env->SetMatrixProperty(stage.matrix);
    return env;
}

// Compares tag ids, not text. A pass without the tag never matches, whatever values are asked for.
bool Pass::IsShadowPass(const Pass& pass, int32_t tag, int32_t valueA, int32_t valueB)
{
    Glazework::TagMap::const_iterator found = pass.m_Tags.find(tag);
    return found != pass.m_Tags.end() && (found->second == valueA || found->second == valueB);
}
