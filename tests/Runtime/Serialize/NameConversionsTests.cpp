/*
 * Checks the tables of allowed renames, one for type names and one for the fields of a class,
 * through their register and lookup functions. The tables are shared by the whole process and
 * nothing here removes entries, so what one test registers is still there for the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Serialize/NameConversions.h"
#include "tests/LogCapture.h"

TEST(NameConversions, DefaultTypeRenamesAreRegisteredOnce)
{
    RegisterDefaultTypeNameConversions();
    const size_t count = GetAllowedTypeNameConversions().size();
    // An exact count, which holds only while no other test in the process adds further type
    // renames before this one.
    EXPECT_EQ(count, 26u);
    RegisterDefaultTypeNameConversions();
    EXPECT_EQ(GetAllowedTypeNameConversions().size(), count);

    // Looked up by content, not by pointer; one old name may have several new ones.
    const std::string oldName = "Generic Mono";
    for (const char* newName : {"GUIStyle", "RectOffset", "GUIStyleState"})
        EXPECT_TRUE(IsAllowedTypeNameConversion(oldName.c_str(), newName)) << newName;
    EXPECT_TRUE(IsAllowedTypeNameConversion("PPtr<$Font>", "PPtr<Font>"));
    // Conversions go one way only.
    EXPECT_FALSE(IsAllowedTypeNameConversion("vector", "map"));
    EXPECT_FALSE(IsAllowedTypeNameConversion("Vector3f", "Vector3f"));
}

TEST(NameConversions, FieldRenamesAreKeyedByClassAndNewName)
{
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    // A second old name for the same class and new name must be added beside the first, not
    // replace it.
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_OldMesh", "m_Mesh");
    const std::string className = "SkinnedMeshRenderer";
    EXPECT_TRUE(IsAllowedNameConversion(className.c_str(), "m_LodMesh", "m_Mesh"));
    EXPECT_TRUE(IsAllowedNameConversion(className.c_str(), "m_OldMesh", "m_Mesh"));
    EXPECT_TRUE(IsAllowedNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"));
    // Another class with the same field does not inherit the rename.
    EXPECT_FALSE(IsAllowedNameConversion("MeshFilter", "m_LodMesh", "m_Mesh"));
    // The old name comes before the new one, so swapped arguments find nothing.
    EXPECT_FALSE(IsAllowedNameConversion(className.c_str(), "m_Mesh", "m_LodMesh"));
}

TEST(NameConversions, NullNamesAreRefused)
{
    // Sizes are taken first because earlier tests may already have filled the tables.
    const size_t types = GetAllowedTypeNameConversions().size();
    const size_t fields = GetAllowedNameConversions().size();
    LogCapture log;
    RegisterAllowTypeNameConversion(nullptr, "vector");
    RegisterAllowNameConversion("Camera", nullptr, "orthographic");
    EXPECT_EQ(log.CountMessages("Type name conversion with a null name is ignored."), 1u);
    EXPECT_EQ(log.CountMessages("Field name conversion with a null name is ignored."), 1u);
    EXPECT_EQ(GetAllowedTypeNameConversions().size(), types);
    EXPECT_EQ(GetAllowedNameConversions().size(), fields);
    // Lookup takes a null class name as well and answers false.
    EXPECT_FALSE(IsAllowedNameConversion(nullptr, "a", "b"));
}
