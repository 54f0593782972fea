// The case host with shaders and materials: cases that make their own materials from shader text run over
// the shader builder and a device that builds without GL. The case world has no built-in material assets,
// so a case that needs a material makes one.

#include <string>

#include <gtest/gtest.h>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/ClassRegistration.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"
#include "tests/Managed/ManagedCaseHost.h"

namespace
{
class ManagedMaterialCaseHost : public ManagedCaseHost
{
protected:
    void SetUp() override
    {
        Glazework::CleanupShaderLibrary();
        InstallShaderBuilder();
        RegisterTestClasses({{CLASS_TextAsset, &RegisterClass_TextAsset},
                             {CLASS_Shader, &RegisterClass_Shader, &Shader::InitializeClass},
                             {CLASS_ScriptMapper, &RegisterClass_ScriptMapper},
                             {CLASS_Material, &RegisterClass_Material}},
                            ClassStage::kInitialized);
        ManagedCaseHost::SetUp();
        if (HasFatalFailure())
            return;
        MakeManager<ScriptMapper>(CLASS_ScriptMapper, ManagerTable::kScriptMapper);
    }

    void TearDown() override
    {
        ManagedCaseHost::TearDown();
        Halvo::Material::CleanupClass();
        Shader::CleanupClass();
        UninstallShaderBuilder();
        Glazework::CleanupShaderLibrary();
    }

    FakeShaderDevice m_Device;
};
} // namespace

TEST_F(ManagedMaterialCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
