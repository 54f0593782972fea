// The drawing operations of the shader asset: the passes of its runtime model.

#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/Pass.h"
#include "Runtime/Shaders/Shader.h"

const ChannelAssignments* Shader::ApplyPass(int subShaderIndex, int passIndex, const Glazework::PropertySheet* sheet)
{
    // Both indices are checked before use, so the valid range is 0 to count - 1 and a negative
    // index is refused like one that is too large.
    IntShader* shader = m_ParsedShader;
    if (shader == nullptr || subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount())
        return nullptr;
    SubShader& subShader = shader->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetTotalPassCount())
        return nullptr;
    return subShader.GetPass(passIndex)->ApplyPass(sheet);
}

const ChannelAssignments* Shader::ApplyShadowCasterPass(const Glazework::PropertySheet* sheet)
{
    // Goes straight to the stored pass with no index to check, so this pointer has to be cleared
    // or replaced whenever m_ParsedShader changes.
    return m_ShadowCasterPass != nullptr ? m_ShadowCasterPass->ApplyPass(sheet) : nullptr;
}

const ChannelAssignments* Shader::ApplyShadowCollectorPass(const Glazework::PropertySheet* sheet)
{
    return m_ShadowCollectorPass != nullptr ? m_ShadowCollectorPass->ApplyPass(sheet) : nullptr;
}

Glazework::PropertySheet* Shader::CreatePropertySheet() const
{
    return m_ParsedShader != nullptr ? m_ParsedShader->MakeProperties() : nullptr;
}

int Shader::GetActiveSubShaderIndex() const
{
    // 0 is also a real subshader index, so the answer alone does not tell that a shader exists;
    // ApplyPass tests for the missing shader itself.
    return m_ParsedShader != nullptr ? m_ParsedShader->GetActiveSubShaderIndex() : 0;
}
