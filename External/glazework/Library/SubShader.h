#pragma once
// One alternative of a shader: an ordered list of shared passes with the tags, level of detail and the
// rendering paths its passes serve. The shader builder fills it; the shader model filters and chooses.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "External/glazework/Library/ShaderState.h"
#include "External/glazework/Library/TagRegistry.h"

class Pass;

namespace Glazework
{
class PropertySheet;
}

// Pass-kind bits of a subshader: the rendering paths it can draw.
enum SubShaderPassKindBits
{
    kPassKindVertexLit = 1,
    kPassKindVertexLitLightmapped = 2,
    kPassKindForward = 4,
    kPassKindPrepass = 8,
};

class SubShader
{
public:
    SubShader();
    // Releases one reference to each pass.
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Takes over the caller's reference.
    void AddPass(Pass* pass) { m_Passes.push_back(pass); }
    int GetTotalPassCount() const { return static_cast<int>(m_Passes.size()); }
    Pass* GetPass(int index) const { return m_Passes[static_cast<size_t>(index)]; }
    std::vector<Pass*>& GetPasses() { return m_Passes; }

    int GetValidPassCount() const { return m_ValidPassCount; }
    void SetValidPassCount(int count) { m_ValidPassCount = count; }
    Glazework::TagMap& GetTags() { return m_Tags; }
    const Glazework::TagMap& GetTags() const { return m_Tags; }
    // Tag value id, -1 when the subshader lacks the tag.
    int32_t GetTag(int32_t tag) const;
    ShaderPropertyIDList& GetReferencedProperties() { return m_ReferencedProperties; }
    int GetLOD() const { return m_LOD; }
    void SetLOD(int lod) { m_LOD = lod; }
    uint32_t GetPassKindFlags() const { return m_PassKindFlags; }
    bool HasForwardAddPass() const { return m_HasForwardAdd; }
    bool GetForwardAddShadows() const { return m_ForwardAddShadows; }
    uint32_t GetChannelNeeds() const { return m_ChannelNeeds; }

    // Keeps supported passes, keeps unsupported shadow passes uncounted, drops unsupported
    // "VertexLMRGBM" passes; false on any other unsupported pass.
    bool FilterUnsupportedPasses(const Glazework::PropertySheet* sheet);
    // Rendering-path bits and the forward-add flags from the passes' light modes.
    void ComputePassKindFlags();
    // The same passes (one more reference each), valid count, tags and LOD; nothing computed.
    SubShader* Clone() const;
    // Appends (with a reference each) the passes of source named exactly name; answers how many.
    static int AppendPassesNamed(const SubShader& source, const std::string& name, SubShader& target);
    // Stores the OR of the passes' channels as the channel needs.
    void OrPassBits(const Glazework::PropertySheet* sheet);

private:
    std::vector<Pass*> m_Passes;
    int32_t m_ValidPassCount;
    Glazework::TagMap m_Tags;
    ShaderPropertyIDList m_ReferencedProperties;
    int32_t m_LOD;
    uint32_t m_PassKindFlags;
    bool m_HasForwardAdd;
    bool m_ForwardAddShadows;
    uint32_t m_ChannelNeeds;
};
