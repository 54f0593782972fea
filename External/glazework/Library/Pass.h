#pragma once
// One pass of a subshader: its render state, the vertex channels it reads, its fixed-function texture
// stages, its light-mode kind and its tags. A normal pass applies itself to the device for a draw; a grab
// pass copies the screen into a texture instead. Passes are shared by subshaders (UsePass, fallbacks)
// through a plain, main-thread reference count.

#include <cstdint>
#include <string>

#include "External/glazework/Library/ShaderState.h"
#include "External/glazework/Library/TagRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ChannelAssignments.h"

class RenderTexture;

namespace Glazework
{
class PropertySheet;
class TexEnv;

// A fixed-function texture stage as the devices read it.
struct TextureStage
{
    int32_t texture;        // property id of the stage's texture
    int32_t matrix;         // property id overriding the environment's matrix, -1 none
    uint32_t colorCombiner; // combiner codes
    uint32_t alphaCombiner;
    VectorVal constantColor; // cleared (0, 0, 0, 0) without one
    bool hasConstantColor;

    TextureStage()
        : texture(-1), matrix(-1), colorCombiner(0x01010000u), alphaCombiner(0x01050004u),
          constantColor(0.0f, 0.0f, 0.0f, 0.0f), hasConstantColor(false)
    {
    }
};

// Light-mode kinds ("LIGHTMODE" tag values, any case, in this order).
enum LightModeKind
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
    kLightModePrepassBase = 6,
    kLightModePrepassFinal = 7,
    kLightModeShadowCaster = 8,
    kLightModeShadowCollector = 9,
    kLightModeKindCount = 10,
};
// The tag value names of the kinds; null outside 0 to 9.
const char* GetLightModeName(int kind);

// Returns the shared grab texture and this frame's named ones to the render-buffer manager; the render
// loop calls it after each camera.
void ReleaseGrabTextures();
// Forgets them without releasing (engine shutdown).
void ForgetGrabTextures();
RenderTexture* GetSharedGrabTexture();
int GetNamedGrabTextureCount();
} // namespace Glazework

class Pass
{
public:
    enum Kind
    {
        kNormal = 0,
        kGrab = 2,
    };

    explicit Pass(int kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void AddRef() { ++m_RefCount; }
    // Destroys the pass with the last reference.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // From the "LIGHTMODE" and "REQUIREOPTIONS" tags (an unknown light mode is logged and gives 0); also
    // stores the light-mode word.
    int ParseLightMode();
    bool IsSupported(const Glazework::PropertySheet* sheet);
    // Applies the pass to the current device: the channels to draw with, or null (a grab pass).
    const ChannelAssignments* ApplyPass(const Glazework::PropertySheet* sheet);
    // Completes the channel assignments and answers the source channel mask.
    uint32_t GetChannels(const Glazework::PropertySheet* sheet);
    // The environment a stage's texture property resolves to; a stage naming a matrix property stores
    // that id in it. Null when nothing resolves.
    static Glazework::TexEnv* GetTexEnvForStage(const Glazework::TextureStage& stage,
                                                const Glazework::PropertySheet* sheet);
    // True when the tags hold tag with value a or value b.
    static bool IsShadowPass(const Pass& pass, int32_t tag, int32_t valueA, int32_t valueB);

    // Takes a copy of the stages; combiners made for the old ones are deleted.
    void SetTextureStages(const Glazework::TextureStage* stages, int count);
    int GetTextureStageCount() const { return m_StageCount; }
    const Glazework::TextureStage* GetTextureStages() const { return m_Stages; }
    Glazework::TextureStage* GetTextureStages() { return m_Stages; }

    ShaderState& GetState() { return m_State; }
    const ShaderState& GetState() const { return m_State; }
    ChannelAssignments& GetChannelAssignments() { return m_Channels; }
    const ChannelAssignments& GetChannelAssignments() const { return m_Channels; }
    uint32_t GetProgramChannelMask() const { return m_ProgramChannelMask; }
    void SetProgramChannelMask(uint32_t mask) { m_ProgramChannelMask = mask; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    int GetKind() const { return m_Kind; }
    TextureCombinersHandle GetTextureCombiners() const { return m_Combiners; }
    uint32_t GetLightMode() const { return m_LightMode; }
    Glazework::TagMap& GetTags() { return m_Tags; }
    const Glazework::TagMap& GetTags() const { return m_Tags; }
    int32_t GetGrabTextureName() const { return m_GrabTextureName; }
    void SetGrabTextureName(int32_t id) { m_GrabTextureName = id; }

private:
    // Stages freed, combiners deleted through the device, tags and name freed, state destroyed.
    ~Pass();
    void ApplyGrabPass();
    void BindTexCoordsOfTexture(int32_t texture, int coordinateIndex, const Glazework::PropertySheet* sheet);
    // Binds the "all texture coordinates" source to every stage whose texture the sheet or the global
    // sheet holds without texgen.
    void SpreadTexCoords(const Glazework::PropertySheet* sheet);

    ShaderState m_State;
    ChannelAssignments m_Channels;
    uint32_t m_ProgramChannelMask;
    std::string m_Name;
    int32_t m_Kind;
    int32_t m_StageCount;
    Glazework::TextureStage* m_Stages;
    TextureCombinersHandle m_Combiners;
    int32_t m_RefCount;
    uint32_t m_LightMode;
    Glazework::TagMap m_Tags;
    int32_t m_GrabTextureName;
    // Source still to be spread over stages whose texture was found nowhere yet; -1 none.
    int32_t m_SpreadTexCoordSource;
};
