#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/ClassRegistration.h"

// The whole of a font file the font suites hand to the engine.
inline std::vector<char> ReadFace(const char* path)
{
    std::vector<char> data(static_cast<size_t>(GetFileLength(path)));
    EXPECT_TRUE(ReadFromFile(path, data.data(), data.size())) << path;
    return data;
}

// The font suites' fixture base: fonts and textures registered, the font engine up, and every object a
// test made through Make destroyed after it.
class FontObjectsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterTestClasses({&RegisterClass_Texture2D, &RegisterClass_Font});
        InitializeFontEngine();
    }

    void TearDown() override
    {
        for (InstanceID id : m_Made)
            DestroySingleObject(Object::FindLoadedObjectByID(id));
        m_Made.clear();
    }

    template <class T> T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
        EXPECT_NE(object, nullptr);
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return object;
    }

    std::vector<InstanceID> m_Made;
};
