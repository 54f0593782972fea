// The skinned cloth's vertex exchange against the kit's recording cloth.

#include <gtest/gtest.h>

#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "core-math/Quaternion.h"
#include "tests/ClassRegistration.h"
#include "tests/GameObjectTeardown.h"

namespace
{
// The cloth class is not registered by the engine; the suite registers this subclass under a test id.
// Its rebuild ties the renderer's vertices to cloth vertices by a map the test chooses.
class TestCloth : public SkinnedCloth
{
public:
    explicit TestCloth(MemoryLabel label) : SkinnedCloth(label) {}
    int GetClassID() const override { return kClassID; }
    void Rebuild() override
    {
        ++rebuilds;
        SkinnedMeshRenderer* renderer = FindRenderer();
        Mesh* mesh = renderer->GetMesh();
        SetLayout(mesh->GetInstanceID(), clothVertices, map);
    }
    static const int kClassID = 206;
    int rebuilds = 0;
    int clothVertices = 0;
    std::vector<uint16_t> map;
};

Object* ProduceTestCloth(MemoryLabel label, ObjectCreationMode)
{
    return new TestCloth(label);
}

void RegisterTestCloth()
{
    Object::RegisterClass(TestCloth::kClassID, CLASS_Component, "TestCloth", sizeof(TestCloth), &ProduceTestCloth,
                          false);
}

// One skinned vertex as the renderer writes it: position, normal, tangent.
struct SkinnedVertex
{
    Vector3f position;
    Vector3f normal;
    float tangent[4];
};

template <class T> T* MakeObject(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

class SkinnedClothTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterTestClasses({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                             {CLASS_GameObject, &RegisterClass_GameObject},
                             {CLASS_Component, &RegisterClass_Component},
                             {CLASS_Renderer, &RegisterClass_Renderer},
                             {CLASS_SkinnedMeshRenderer, &RegisterClass_SkinnedMeshRenderer},
                             {CLASS_Transform, &RegisterClass_Transform},
                             {CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Mesh, &RegisterClass_Mesh},
                             {TestCloth::kClassID, &RegisterTestCloth}});
    }

    void SetUp() override
    {
        Halvo::GameObject* gameObject = MakeObject<Halvo::GameObject>(CLASS_GameObject);
        m_GameObjects.push_back(gameObject);
        Transform* transform = MakeObject<Transform>(CLASS_Transform);
        transform->Reset();
        gameObject->AttachComponent(*transform);
        m_Renderer = MakeObject<SkinnedMeshRenderer>(CLASS_SkinnedMeshRenderer);
        gameObject->AttachComponent(*m_Renderer);
        m_Cloth = MakeObject<TestCloth>(TestCloth::kClassID);
        gameObject->AttachComponent(*m_Cloth);
        m_Renderer->SetMesh(MakeMesh(3));
    }

    void TearDown() override
    {
        DestroyTestGameObjects(m_GameObjects);
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
    }

    Mesh* MakeMesh(int vertices)
    {
        Mesh* mesh = MakeObject<Mesh>(CLASS_Mesh);
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> points(static_cast<size_t>(vertices), Vector3f(0, 0, 0));
        mesh->SetVertices(points.data(), points.size());
        return mesh;
    }

    void Receive(std::vector<SkinnedVertex>& v, bool normals, bool tangents)
    {
        m_Cloth->ReceiveSkinnedVertices(&v[0].position, normals ? &v[0].normal : nullptr,
                                        tangents ? v[0].tangent : nullptr, static_cast<int>(sizeof(SkinnedVertex)));
    }

    std::vector<Halvo::GameObject*> m_GameObjects;
    std::vector<Mesh*> m_Meshes;
    SkinnedMeshRenderer* m_Renderer = nullptr;
    TestCloth* m_Cloth = nullptr;
};

TEST_F(SkinnedClothTest, RendererVerticesOnOneClothVertexGetTheSameSimulatedVertexBack)
{
    // Renderer vertices 0 and 1 are a seam on cloth vertex 0; vertex 2 is cloth vertex 1.
    m_Cloth->clothVertices = 2;
    m_Cloth->map = {0, 0, 1};
    // The root (the renderer's own transform) turned a quarter about y.
    m_Renderer->GetGameObjectPtr()->GetTransformPtr()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    std::vector<SkinnedVertex> v = {{Vector3f(1, 0, 0), Vector3f(0, 1, 0), {1, 0, 0, -1}},
                                    {Vector3f(2, 0, 0), Vector3f(0, 0, 1), {0, 1, 0, 1}},
                                    {Vector3f(3, 0, 0), Vector3f(1, 0, 0), {0, 0, 1, 1}}};
    Receive(v, true, true);
    // On the way in the later renderer vertex of the seam wins.
    const physkit::Cloth& kit = *m_Cloth->GetKitCloth();
    ASSERT_EQ(kit.getConstrainPositions().size(), 2u);
    EXPECT_EQ(kit.getConstrainPositions()[0], Vector3f(2, 0, 0));
    EXPECT_EQ(kit.getConstrainNormals()[0], Vector3f(0, 0, 1));
    EXPECT_EQ(kit.getConstrainPositions()[1], Vector3f(3, 0, 0));

    // The kit's step moved the cloth; the way back rotates by the inverse root turn and fills both.
    m_Cloth->GetClothPositions()[0] = Vector3f(0, 0, 5);
    m_Cloth->GetClothNormals()[0] = Vector3f(1, 0, 0);
    m_Cloth->ReturnSimulatedVertices();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(v[i].position.x, -5.0f, 1e-5f) << i;
        EXPECT_NEAR(v[i].position.z, 0.0f, 1e-5f) << i;
        EXPECT_NEAR(v[i].normal.z, 1.0f, 1e-5f) << i;
    }
    EXPECT_NEAR(v[2].position.z, 3.0f, 1e-5f);
    // Tangents turn too, and keep their fourth value.
    EXPECT_NEAR(v[0].tangent[2], 1.0f, 1e-5f);
    EXPECT_EQ(v[0].tangent[3], -1.0f);
    Vector3f out;
    const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    MultiplyVectorByMatrix3x3(out, m, Vector3f(1, 10, 100));
    EXPECT_EQ(out, Vector3f(1 + 40 + 700, 2 + 50 + 800, 3 + 60 + 900));
}

TEST_F(SkinnedClothTest, WithoutNormalsOnlyPositionsAreExchangedAndSetPositionsRunsOnce)
{
    m_Cloth->clothVertices = 3;
    m_Cloth->map = {0, 1, 2};
    std::vector<SkinnedVertex> v(3, SkinnedVertex{Vector3f(1, 2, 3), Vector3f(0, 1, 0), {7, 7, 7, 7}});
    Receive(v, false, false);
    Receive(v, false, false);
    using C = physkit::Cloth;
    EXPECT_EQ(m_Cloth->GetKitCloth()->getCalls(),
              (std::vector<C::Call>{C::kSetPositions, C::kSetConstrainPositions, C::kSetConstrainPositions}));
    v[0].position = Vector3f(9, 9, 9);
    m_Cloth->ReturnSimulatedVertices();
    EXPECT_EQ(v[0].position, Vector3f(1, 2, 3));
    EXPECT_EQ(v[0].normal, Vector3f(0, 1, 0));
    EXPECT_EQ(v[0].tangent[0], 7.0f);
}

TEST_F(SkinnedClothTest, ASwappedOrResizedRendererMeshRebuildsBeforeTheCopy)
{
    m_Cloth->clothVertices = 3;
    m_Cloth->map = {0, 1, 2};
    std::vector<SkinnedVertex> v(4, SkinnedVertex{Vector3f(1, 0, 0), Vector3f(0, 1, 0), {0, 0, 0, 0}});
    // Nothing returns before the first exchange.
    m_Cloth->ReturnSimulatedVertices();
    Receive(v, true, false);
    EXPECT_EQ(m_Cloth->rebuilds, 1);
    Receive(v, true, false);
    EXPECT_EQ(m_Cloth->rebuilds, 1);

    // A new mesh of four vertices: rebuilt first, so the copy already uses the new four-entry map.
    m_Cloth->clothVertices = 4;
    m_Cloth->map = {3, 2, 1, 0};
    v[0].position = Vector3f(4, 4, 4);
    m_Renderer->SetMesh(MakeMesh(4));
    Receive(v, true, false);
    EXPECT_EQ(m_Cloth->rebuilds, 2);
    ASSERT_EQ(m_Cloth->GetKitCloth()->getConstrainPositions().size(), 4u);
    EXPECT_EQ(m_Cloth->GetKitCloth()->getConstrainPositions()[3], Vector3f(4, 4, 4));

    // The same mesh with another vertex count rebuilds too.
    const Vector3f five[5] = {};
    m_Renderer->GetMesh()->SetVertices(five, 5);
    Receive(v, true, false);
    EXPECT_EQ(m_Cloth->rebuilds, 3);
}
} // namespace
