/*
 * Checks how Mesh and MeshFilter are registered as classes and how a filter holds on to its mesh.
 * The tests build real objects through Make, which registers the classes before creating by class
 * ID, and release them with DestroySingleObject. The filter's reference can be looked at in two
 * ways: as the stored instance ID and as the object that ID resolves to. The last test reads
 * filter data in which the mesh field carries its former name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "core-math/Vector3.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Serialize/OldFieldNameFile.h"

namespace
{
void EnsureMeshClasses()
{
    RegisterTestClasses(
        {&RegisterClass_Object, &RegisterClass_GameObject, &RegisterClass_Mesh, &RegisterClass_MeshFilter});
}

// Registration has to come first because CreateByClassID finds the class through its ID. The
// caller must destroy the result.
template <class T> T* Make()
{
    EnsureMeshClasses();
    return static_cast<T*>(
        Object::CreateByClassID(T::GetClassIDStatic(), 0, kMemBaseObject, CreateAndRegister));
}

TEST(MeshTest, RegisteredAsANamedAssetAndAComponent)
{
    EnsureMeshClasses();
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_Mesh, CLASS_NamedObject));
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_MeshFilter, CLASS_Component));
    EXPECT_EQ(Object::ClassIDToRecord(CLASS_Mesh)->className, "Mesh");
    EXPECT_EQ(Object::ClassIDToRecord(CLASS_MeshFilter)->className, "MeshFilter");
}

TEST(MeshFilterTest, SharedMeshIsAReferenceThatEndsWithTheMesh)
{
    MeshFilter* filter = Make<MeshFilter>();
    Mesh* mesh = Make<Mesh>();
    EXPECT_EQ(filter->GetSharedMesh(), nullptr);
    filter->SetSharedMesh(mesh);
    EXPECT_EQ(filter->GetSharedMesh(), mesh);
    filter->SetSharedMesh(PPtr<Mesh>());
    EXPECT_EQ(filter->GetSharedMesh(), nullptr);

    filter->SetSharedMesh(mesh);
    // The ID is read while the mesh is alive, since the pointer dangles after the next line. The
    // filter keeps this ID, but resolving it then gives null.
    const InstanceID id = mesh->GetInstanceID();
    DestroySingleObject(mesh);
    EXPECT_EQ(filter->GetSharedMeshReference().GetInstanceID(), id);
    EXPECT_EQ(filter->GetSharedMesh(), nullptr);
    DestroySingleObject(filter);
}
TEST(MeshFilterTest, DataStoredUnderTheOldMeshNameLoads)
{
    MeshFilter* source = Make<MeshFilter>();
    MeshFilter* loaded = Make<MeshFilter>();
    Mesh* mesh = Make<Mesh>();
    EXPECT_TRUE(IsAllowedNameConversion("MeshFilter", "m_LodMesh", "m_Mesh"));
    source->SetSharedMesh(mesh);
    LogCapture log;
    // Source and loaded are separate objects, so a mesh found in loaded can have come only from
    // this read.
    oldfieldname::ReadFromFileWithOldFieldName(*source, *loaded, "m_Mesh", "m_LodMesh",
                                               {{mesh->GetInstanceID(), 2}});
    EXPECT_EQ(loaded->GetSharedMesh(), mesh);
    EXPECT_FALSE(log.HasMessage("Mismatched serialization")) << log.Console();
    DestroySingleObject(source);
    DestroySingleObject(loaded);
    DestroySingleObject(mesh);
}
} // namespace
