/*
 * Manages a subshader's list of shared, reference-counted passes and the facts derived from it.
 * FilterUnsupportedPasses decides whether the subshader can be used and drops or discounts passes
 * the device lacks support for. ComputePassKindFlags and OrPassBits then summarise the passes by
 * light mode and by channels; both results are snapshots, so they have to be computed again after
 * the list changes. Each list entry owns one reference, which the destructor gives back.
 */
#include "External/glazework/Library/SubShader.h"

#include "External/glazework/Library/GlazeworkProgram.h"
#include "External/glazework/Library/Pass.h"

SubShader::SubShader()
    : m_ValidPassCount(0), m_LOD(0), m_PassKindFlags(0), m_HasForwardAdd(false), m_ForwardAddShadows(false),
      m_ChannelNeeds(0)
{
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

int32_t SubShader::GetTag(int32_t tag) const
{
    Glazework::TagMap::const_iterator found = m_Tags.find(tag);
    return found != m_Tags.end() ? found->second : -1;
}

// Answers false at the first unsupported pass that is neither a shadow pass nor a VertexLMRGBM
// one, leaving earlier changes in place. From four passes counted valid, one unsupported shadow
// pass and one unsupported VertexLMRGBM pass leave three in the list and a valid count of 2. Kept
// shadow passes would be subtracted again by a second run.
bool SubShader::FilterUnsupportedPasses(const Glazework::PropertySheet* sheet)
{
    // Looked up each time: a library clean-up renumbers the tags.
    const int32_t lightMode = Glazework::GetTagID("LIGHTMODE");
    const int32_t shadowCaster = Glazework::GetTagID("SHADOWCASTER");
    const int32_t shadowCollector = Glazework::GetTagID("SHADOWCOLLECTOR");
    const int32_t vertexLMRGBM = Glazework::GetTagID("VertexLMRGBM");
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        if (pass->IsSupported(sheet))
        {
            ++i;
            continue;
        }
        if (Pass::IsShadowPass(*pass, lightMode, shadowCaster, shadowCollector))
        {
            --m_ValidPassCount;
            ++i;
            continue;
        }
        // The same tag fills both shadow arguments, so the test is for this one light mode. The
        // pass is removed, and i stays put because the next pass moves into its place.
        if (Pass::IsShadowPass(*pass, lightMode, vertexLMRGBM, vertexLMRGBM))
        {
            pass->Release();
            m_Passes.erase(m_Passes.begin() + static_cast<std::ptrdiff_t>(i));
            --m_ValidPassCount;
            continue;
        }
        return false;
    }
    return true;
}

void SubShader::ComputePassKindFlags()
{
    m_PassKindFlags = 0;
    m_HasForwardAdd = false;
    m_ForwardAddShadows = false;
    bool hasPlainPass = false;
    for (Pass* pass : m_Passes)
    {
        switch (pass->ParseLightMode())
        {
        case Glazework::kLightModeVertex:
            m_PassKindFlags |= kPassKindVertexLit;
            break;
        case Glazework::kLightModeVertexLM:
        case Glazework::kLightModeVertexLMRGBM:
            m_PassKindFlags |= kPassKindVertexLitLightmapped;
            break;
        case Glazework::kLightModeForwardBase:
            m_PassKindFlags |= kPassKindForward;
            break;
        case Glazework::kLightModePrepassBase:
        case Glazework::kLightModePrepassFinal:
            m_PassKindFlags |= kPassKindPrepass;
            break;
        // An additive pass sets no kind flag of its own; it is recorded apart, with shadows noted
        // when a program in one of its slots uses the shadow keywords.
        case Glazework::kLightModeForwardAdd:
            m_HasForwardAdd = true;
            for (int slot = 0; slot < ShaderState::kProgramSlotCount; ++slot)
            {
                Glazework::Program* program = pass->GetState().GetProgram(slot);
                if (program != nullptr && program->ComputeUsesShadowKeywords())
                    m_ForwardAddShadows = true;
            }
            break;
        case Glazework::kLightModeAlways:
            hasPlainPass = true;
            break;
        default:
            break;
        }
    }
    // Plain passes count only when no other pass set a kind, and then stand for both vertex-lit
    // and forward rendering.
    if (m_PassKindFlags == 0 && hasPlainPass)
        m_PassKindFlags = kPassKindVertexLit | kPassKindForward;
}

// The copy shares the pass objects and takes its own reference to each. Kind flags and channel
// needs are not carried over: they start at zero until ComputePassKindFlags and OrPassBits run on
// the copy.
SubShader* SubShader::Clone() const
{
    SubShader* copy = new SubShader();
    copy->m_Passes = m_Passes;
    for (Pass* pass : copy->m_Passes)
        pass->AddRef();
    copy->m_ValidPassCount = m_ValidPassCount;
    copy->m_Tags = m_Tags;
    copy->m_LOD = m_LOD;
    return copy;
}

// Appended passes are shared, not duplicated, and raise the target's valid count without a support
// check.
int SubShader::AppendPassesNamed(const SubShader& source, const std::string& name, SubShader& target)
{
    // A copy first: source and target may be one subshader.
    const std::vector<Pass*> passes = source.m_Passes;
    int appended = 0;
    for (Pass* pass : passes)
    {
        if (pass->GetName() != name)
            continue;
        pass->AddRef();
        target.m_Passes.push_back(pass);
        ++appended;
    }
    target.m_ValidPassCount += appended;
    return appended;
}

void SubShader::OrPassBits(const Glazework::PropertySheet* sheet)
{
    uint32_t needs = 0;
    for (Pass* pass : m_Passes)
        needs |= pass->GetChannels(sheet);
    m_ChannelNeeds = needs;
}
