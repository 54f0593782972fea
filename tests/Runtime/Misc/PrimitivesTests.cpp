/*
 * Checks CreatePrimitive against a small built-in resource file that the tests produce themselves.
 * The fixture turns a JSON description into a serialized file in a temporary folder and remaps
 * kBuiltinResourcesPath to it, so lookups of built-in objects end there. The tests create
 * primitives with or without a call to InitializeBuiltinResources and compare components, collider
 * shapes and references, the last by instance ID. Order matters: the classes must be registered
 * before the file is built, because its meshes are serialized from live Mesh objects, and the file
 * must be written before the built-in resources are initialized.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Primitives.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tools/SerializedFileWriter/JsonDescription.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

using Halvo::GameObject;

namespace
{
// Registers the classes once per process, however many tests call it, since the static flag
// outlives each fixture. The message tables are built after the registration and under the same
// guard.
void EnsurePrimitiveClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTestClasses({&RegisterClass_Object, &RegisterClass_GameObject, &RegisterClass_Transform,
                         &RegisterClass_MeshFilter, &RegisterClass_Mesh, &RegisterClass_Collider,
                         &RegisterClass_BoxCollider, &RegisterClass_SphereCollider,
                         &RegisterClass_CapsuleCollider, &RegisterClass_MeshCollider, &RegisterClass_Renderer,
                         &RegisterClass_MeshRenderer, &RegisterClass_Material,
                         &RegisterClass_ResourceManager});
    GetMessageHandler().BuildMessageTable();
    BuildMessageHandlers();
}

// A mesh object of the built-in file, written by the mesh itself: its name, the corners of a box of
// vertices and no triangles.
std::string MeshJson(int pathID, const char* name, float minY, float maxY)
{
    // Two values on each axis give 2 * 2 * 2 = 8 corners, with z changing fastest. The x and z
    // extents are fixed at one unit, so only the y range tells the meshes apart.
    std::vector<Vector3f> corners;
    for (float x : {-0.5f, 0.5f})
        for (float y : {minY, maxY})
            for (float z : {-0.5f, 0.5f})
                corners.push_back(Vector3f(x, y, z));
    Mesh* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    mesh->SetName(name);
    mesh->SetVertices(corners.data(), corners.size());
    dynamic_array<uint8_t> bytes;
    // Letting the mesh serialize itself keeps the test data in step with its transfer code. The
    // mesh is destroyed right after, so it does not count as a live object when a test starts.
    WriteObjectToVector(*mesh, bytes);
    DestroySingleObject(mesh);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : bytes)
    {
        // High nibble first, so the byte 0x2b becomes "2b".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return "{\"pathID\": " + std::to_string(pathID) + ", \"classID\": 43, \"hex\": \"" + hex + "\"}";
}

// Local identifiers of the rows the primitives use.
const int kCubeMesh = 10202;
// These identifiers serve both as the path IDs written into the test file and as the keys
// BuiltinID looks up, so one constant has to feed both sides.
const int kCylinderMesh = 10206;
const int kSphereMesh = 10207;
const int kCapsuleMesh = 10208;
const int kPlaneMesh = 10209;
const int kDefaultMaterial = 10302;

// Describes the five meshes and one material. The cube's y range of -0.5 to 1.0 is deliberately
// off centre: its height of 1.5 and centre of 0.25 cannot be mistaken for a unit box. The material
// is written field by field with a null reference and zero counts, so it depends on no other
// object.
std::string BuiltinFileJson()
{
    return "{\"objects\": [" + MeshJson(kCubeMesh, "Cube", -0.5f, 1.0f) + ", " +
           MeshJson(kCylinderMesh, "Cylinder", -1.0f, 1.0f) + ", " +
           MeshJson(kSphereMesh, "Sphere", -0.5f, 0.5f) + ", " +
           MeshJson(kCapsuleMesh, "Capsule", -1.0f, 1.0f) + ", " + MeshJson(kPlaneMesh, "Plane", 0.0f, 0.0f) +
           ", {\"pathID\": " + std::to_string(kDefaultMaterial) +
           ", \"classID\": 21, \"fields\": [{\"string\": \"Default-Diffuse\"}, {\"align\": true}, "
           "{\"pptr\": [0, 0]}, {\"int\": 0}, {\"int\": 0}, {\"int\": 0}]}]}";
}

// Gives each test its own folder, persistent manager and built-in file. InitializeBuiltinResources
// is left to the tests, because one of them needs the state before that call.
class PrimitivesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePrimitiveClasses();
        ASSERT_FALSE(m_Folder.Path().empty());
        // The manager has to exist before WriteBuiltinFile, which registers the path remap on it.
        m_Manager.reset(new PathNamePersistentManager(2));
        ASSERT_TRUE(WriteBuiltinFile(BuiltinFileJson(), "default resources"));
        m_LiveAtStart = Object::GetLoadedObjectCount();
    }

    void TearDown() override
    {
        // The built-in table is cleaned up first, then the remaining objects are deleted while the
        // persistent manager still exists, and the manager goes last.
        CleanupBuiltinResources();
        dynamic_array<Object*> objects;
        Object::FindObjectsOfType(CLASS_Object, &objects, false);
        for (Object* object : objects)
            DeleteObjectNow(object);
        m_Manager.reset();
    }

    // Replaces the built-in file: JSON to description, description to bytes, bytes to disk, then
    // the remap. Any failing step returns false before the remap is touched, so the path is never
    // pointed at a file that was not written.
    bool WriteBuiltinFile(const std::string& json, const char* fileName)
    {
        SerializedFileDescription description;
        std::vector<uint8_t> bytes;
        if (!ParseSerializedFileDescription(json, description) || !WriteSerializedFile(description, bytes))
            return false;
        const std::string path = m_Folder / fileName;
        if (!WriteBytesToFile(bytes.data(), bytes.size(), path))
            return false;
        m_Manager->SetPathRemap(kBuiltinResourcesPath, path);
        return true;
    }

    // Goes through the same remapped path as the file written above, which gives tests an expected
    // ID to compare without holding a pointer to the resource.
    InstanceID BuiltinID(int32_t localIdentifier)
    {
        return m_Manager->GetInstanceIDFromPathAndFileID(kBuiltinResourcesPath, localIdentifier);
    }

    // Lists the class IDs in component order, so comparing with a literal vector checks the order
    // and the absence of extra components as well.
    static std::vector<int> ComponentClasses(GameObject& gameObject)
    {
        std::vector<int> classes;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
        return classes;
    }

    // Looks the component up by T's own class ID, which is what makes the static_cast valid. The
    // component must be present, as the result is a reference.
    template <class T> static T& Get(GameObject& gameObject)
    {
        T* component = static_cast<T*>(gameObject.FindComponentOfExactClass(T::GetClassIDStatic()));
        EXPECT_NE(component, nullptr) << T::GetClassStringStatic();
        return *component;
    }

    TempFolder m_Folder;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    size_t m_LiveAtStart = 0;
};

TEST_F(PrimitivesTest, EachPrimitiveHasItsComponentsMeshAndDefaultMaterial)
{
    InitializeBuiltinResources();
    // Capturing starts after the initialization, so the check for an empty log at the end covers
    // only the creation of the primitives.
    LogCapture log;
    const struct
    {
        int type;
        const char* name;
        int collider;
        int mesh;
    } cases[] = {
        {kPrimitiveSphere, "Sphere", CLASS_SphereCollider, kSphereMesh},
        {kPrimitiveCapsule, "Capsule", CLASS_CapsuleCollider, kCapsuleMesh},
        // The cylinder collides as a capsule, not through its mesh.
        {kPrimitiveCylinder, "Cylinder", CLASS_CapsuleCollider, kCylinderMesh},
        {kPrimitiveCube, "Cube", CLASS_BoxCollider, kCubeMesh},
        {kPrimitivePlane, "Plane", CLASS_MeshCollider, kPlaneMesh},
    };
    for (const auto& c : cases)
    {
        GameObject* primitive = CreatePrimitive(c.type);
        ASSERT_NE(primitive, nullptr) << c.name;
        EXPECT_STREQ(primitive->GetName(), c.name);
        EXPECT_TRUE(primitive->IsActive()) << c.name;
        EXPECT_EQ(ComponentClasses(*primitive),
                  (std::vector<int>{CLASS_Transform, CLASS_MeshFilter, c.collider, CLASS_MeshRenderer}))
            << c.name;
        EXPECT_EQ(Get<MeshFilter>(*primitive).GetSharedMeshReference().GetInstanceID(), BuiltinID(c.mesh))
            << c.name;
        MeshRenderer& renderer = Get<MeshRenderer>(*primitive);
        // The filter hands its mesh on to the renderer.
        EXPECT_EQ(renderer.GetSharedMesh().GetInstanceID(), BuiltinID(c.mesh)) << c.name;
        // An ASSERT, because the next line reads material 0 and needs it to exist.
        ASSERT_EQ(renderer.GetMaterialCount(), 1) << c.name;
        EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), BuiltinID(kDefaultMaterial)) << c.name;
    }
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
}

TEST_F(PrimitivesTest, CollidersAreSetUpForTheirShape)
{
    InitializeBuiltinResources();
    GameObject* capsule = CreatePrimitive(kPrimitiveCapsule);
    GameObject* cylinder = CreatePrimitive(kPrimitiveCylinder);
    GameObject* cube = CreatePrimitive(kPrimitiveCube);
    GameObject* plane = CreatePrimitive(kPrimitivePlane);
    GameObject* sphere = CreatePrimitive(kPrimitiveSphere);
    ASSERT_TRUE(capsule && cylinder && cube && plane && sphere);

    // A height of 2 matches the y range of -1 to 1 given to the capsule and cylinder meshes.
    EXPECT_FLOAT_EQ(Get<CapsuleCollider>(*capsule).GetHeight(), 2.0f);
    EXPECT_FLOAT_EQ(Get<CapsuleCollider>(*cylinder).GetHeight(), 2.0f);
    EXPECT_FLOAT_EQ(Get<CapsuleCollider>(*capsule).GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(Get<SphereCollider>(*sphere).GetRadius(), 0.5f);

    // The box is reset after the mesh is in place, so it fits the cube mesh's bounds.
    BoxCollider& box = Get<BoxCollider>(*cube);
    EXPECT_FLOAT_EQ(box.GetSize().x, 1.0f);
    // The cube mesh runs from -0.5 to 1.0 in y: size 1.0 - (-0.5) = 1.5, centre (-0.5 + 1.0) / 2 =
    // 0.25.
    EXPECT_FLOAT_EQ(box.GetSize().y, 1.5f);
    EXPECT_FLOAT_EQ(box.GetSize().z, 1.0f);
    EXPECT_FLOAT_EQ(box.GetCenter().y, 0.25f);

    // The mesh collider takes the plane mesh from the filter.
    EXPECT_EQ(Get<MeshCollider>(*plane).GetSharedMeshReference().GetInstanceID(), BuiltinID(kPlaneMesh));
    EXPECT_FALSE(Get<MeshCollider>(*plane).GetConvex());
}

TEST_F(PrimitivesTest, UnknownTypesGiveNullAndCreateNothing)
{
    InitializeBuiltinResources();
    // Covers the values just outside the five known types, -1 and 5, and both ends of int.
    for (int type : {-1, 5, INT_MIN, INT_MAX})
    {
        LogCapture log;
        // Counted anew for each type, so an object left behind by a rejected call shows up in the
        // round that caused it.
        const size_t before = Object::GetLoadedObjectCount();
        EXPECT_EQ(CreatePrimitive(type), nullptr) << type;
        EXPECT_EQ(Object::GetLoadedObjectCount(), before) << type;
        ASSERT_EQ(log.Entries().size(), 1u) << type;
        EXPECT_EQ(log.Entries()[0].message,
                  "CreatePrimitive: unknown primitive type " + std::to_string(type) + ".");
        EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
    }
}

TEST_F(PrimitivesTest, WithoutBuiltinResourcesThePrimitiveIsMadeWithoutMeshAndMaterial)
{
    // Before the graphics start-up the table answers nothing, silently.
    {
        LogCapture log;
        GameObject* cube = CreatePrimitive(kPrimitiveCube);
        ASSERT_NE(cube, nullptr);
        // The component list is the same as with resources; only the references inside the
        // components are null.
        EXPECT_EQ(ComponentClasses(*cube), (std::vector<int>{CLASS_Transform, CLASS_MeshFilter,
                                                             CLASS_BoxCollider, CLASS_MeshRenderer}));
        EXPECT_TRUE(Get<MeshFilter>(*cube).GetSharedMeshReference().IsNull());
        // No mesh to fit: the unit box.
        EXPECT_FLOAT_EQ(Get<BoxCollider>(*cube).GetSize().y, 1.0f);
        EXPECT_FLOAT_EQ(Get<BoxCollider>(*cube).GetCenter().y, 0.0f);
        EXPECT_TRUE(Get<MeshRenderer>(*cube).GetMaterial(0).IsNull());
        EXPECT_TRUE(log.Entries().empty()) << log.Console();
    }

    // A resource file without the objects: each missing row is logged and left out.
    ASSERT_TRUE(WriteBuiltinFile("{\"objects\": []}", "default resources"));
    // The emptied file must be in place before this call, so that the lookups for the plane run
    // against it.
    InitializeBuiltinResources();
    LogCapture log;
    GameObject* plane = CreatePrimitive(kPrimitivePlane);
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(Get<MeshFilter>(*plane).GetSharedMeshReference().IsNull());
    EXPECT_TRUE(Get<MeshCollider>(*plane).GetSharedMeshReference().IsNull());
    EXPECT_TRUE(Get<MeshRenderer>(*plane).GetMaterial(0).IsNull());
    // The message names the row by its resource file name, not by the object name "Plane" used in
    // the full test file.
    EXPECT_TRUE(log.HasMessage("The resource New-Plane.fbx could not be loaded from the resource file!"))
        << log.Console();
    EXPECT_TRUE(
        log.HasMessage("The resource Default-Diffuse.mat could not be loaded from the resource file!"))
        << log.Console();
}
} // namespace
