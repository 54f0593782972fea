/*
 * Sets up registered classes, a script mapper and throwaway shaders for the suites that derive
 * from this fixture. SetUp registers the classes before it produces the mapper, because objects
 * are produced through them. MakeShader creates shaders and notes their instance ids; TearDown
 * destroys those first, then the mapper, and ends with the class clean-up.
 */
#pragma once
// Shader assets for the shader-asset suites: registered classes, shaders made at run time and destroyed
// with the fixture, and a script mapper in manager slot 4.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "tests/ClassRegistration.h"

class ShaderAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                             {CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager},
                             {CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_TextAsset, &RegisterClass_TextAsset},
                             {CLASS_Shader, &RegisterClass_Shader, &Shader::InitializeClass},
                             {CLASS_ScriptMapper, &RegisterClass_ScriptMapper}},
                            ClassStage::kInitialized);
        InitializeManagerTable();
        m_Mapper = static_cast<ScriptMapper*>(ProduceObject<ScriptMapper>(kMemRenderer, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(m_Mapper);
        SetManagerInTable(ManagerTable::kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        // Ids are kept instead of pointers because a test may destroy a shader itself: its id then
        // finds no object and is skipped.
        for (InstanceID id : m_Made)
        {
            if (Object* object = Object::FindObjectByID(id))
                DestroySingleObject(object);
        }
        m_Made.clear();
        DestroySingleObject(m_Mapper);
        m_Mapper = nullptr;
        Shader::CleanupClass();
    }

    // A shader known to the script mapper under the name; hide flags as given.
    Shader* MakeShader(const char* objectName, int hideFlags = 0, bool registerInMapper = true)
    {
        Shader* shader = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(shader);
        shader->SetName(objectName);
        shader->SetHideFlags(hideFlags);
        // With false the shader still has its name and is still destroyed by the fixture, but it
        // is not added to the mapper.
        if (registerInMapper)
            m_Mapper->AddShader(shader, objectName);
        m_Made.push_back(shader->GetInstanceID());
        return shader;
    }

    ScriptMapper* m_Mapper = nullptr;
    std::vector<InstanceID> m_Made;
};
