/*
 * Tests the script bindings of the skinned mesh renderer: its bones, root bone, mesh, bounds and
 * simple properties. The fixture builds one game object with a renderer and keeps both the native
 * component and its wrapper. The tests pass the wrapper to methods of the managed class
 * SkinnedMeshRendererCalls and compare what comes back with the native renderer's own getters.
 */
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "core-math/AABB.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/ExportGenerated/XformBindingTestSupport.h"

namespace
{
class SkinnedMeshRendererBindingsTest : public XformBindingTest
{
protected:
    // Registration comes before the base SetUp and before Make, which needs the renderer's class
    // to exist.
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_Renderer, &RegisterClass_Renderer},
                             {CLASS_SkinnedMeshRenderer, &RegisterClass_SkinnedMeshRenderer},
                             {CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Mesh, &RegisterClass_Mesh}});
        XformBindingTest::SetUp();
        Halvo::GameObject* gameObject = Make("skinned", "SkinnedMeshRenderer");
        m_Renderer = gameObject->QueryComponentExactType<SkinnedMeshRenderer>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // m_Renderer without checking it.
        ASSERT_NE(nullptr, m_Renderer);
        m_Self = Wrap(*m_Renderer);
    }

    // Goes from a managed answer back to its native object, so that pointers can be compared. The
    // caller picks T to match the object behind the wrapper.
    template <class T> static T* Native(MonoObject* wrapper)
    {
        return WrapperToObject<T>(reinterpret_cast<ScriptingObjectWrapper*>(wrapper));
    }

    SkinnedMeshRenderer* m_Renderer = nullptr;
    ScriptingObjectWrapper* m_Self = nullptr;
};

// The number has to change together with the renderer's registered calls.
TEST_F(SkinnedMeshRendererBindingsTest, GroupsHaveTheirCalls)
{
    EXPECT_EQ(13u, CountNatives("HalvoEngine.SkinnedMeshRenderer::"));
}

// Reads a list with a gap in the middle, writes the same array back and then clears it.
TEST_F(SkinnedMeshRendererBindingsTest, BonesRoundTripAndAGoneBoneReadsAsNull)
{
    Transform& a = TransformOf(*Make("bone a"));
    Transform& b = TransformOf(*Make("bone b"));
    // A reference to an object that does not exist (any more).
    std::vector<PPtr<Transform>> bones = {PPtr<Transform>(&a), PPtr<Transform>(InstanceID(0x7ffff0)),
                                          PPtr<Transform>(&b)};
    // Set natively, because a script could not hand over a reference to an object that does not
    // exist.
    m_Renderer->SetBones(bones);
    MonoArray* read = reinterpret_cast<MonoArray*>(Call("SkinnedMeshRendererCalls", "Bones", {m_Self}));
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(3u, GetScriptingArraySize(read));
    EXPECT_EQ(&a, Native<Transform>(GetScriptingArrayObjectElement(read, 0)));
    // The gone bone keeps its slot as null. Dropping it would move the second bone from index 2 to
    // 1 and upset every index that refers to the list.
    EXPECT_EQ(nullptr, GetScriptingArrayObjectElement(read, 1));
    EXPECT_EQ(&b, Native<Transform>(GetScriptingArrayObjectElement(read, 2)));

    // Written back: the null element keeps an empty reference, the order stays.
    Call("SkinnedMeshRendererCalls", "SetBones", {m_Self, read});
    ASSERT_EQ(3u, m_Renderer->GetBones().size());
    EXPECT_EQ(a.GetInstanceID(), m_Renderer->GetBones()[0].GetInstanceID());
    // The round trip loses the old ID: the slot held 0x7ffff0 before and is now an empty
    // reference.
    EXPECT_TRUE(m_Renderer->GetBones()[1].IsNull());
    EXPECT_EQ(b.GetInstanceID(), m_Renderer->GetBones()[2].GetInstanceID());
    // A null array is accepted and empties the list; it does not raise.
    Call("SkinnedMeshRendererCalls", "SetBones", {m_Self, nullptr});
    EXPECT_TRUE(m_Renderer->GetBones().empty());
}

TEST_F(SkinnedMeshRendererBindingsTest, PropertiesStoreWhatTheyAreGiven)
{
    // The 7 comes back as 7 in the script and in the renderer, so the setter does not clamp it.
    int quality = 7;
    EXPECT_EQ(7, Value<int>(Call("SkinnedMeshRendererCalls", "StoreQuality", {m_Self, &quality})));
    EXPECT_EQ(7, m_Renderer->GetQuality());
    bool on = true;
    EXPECT_TRUE(Value<bool>(Call("SkinnedMeshRendererCalls", "OffscreenAfterSetting", {m_Self, &on})));
    EXPECT_TRUE(m_Renderer->GetUpdateWhenOffscreen());
    // Here a script sets false and still reads true, so this property ignores what it is given.
    EXPECT_TRUE(Value<bool>(Call("SkinnedMeshRendererCalls", "ConstantTrueAfterSettingFalse", {m_Self})));

    // The same variable is reused, and the bounds are then set and read with offscreen updating
    // switched off.
    on = false;
    Call("SkinnedMeshRendererCalls", "OffscreenAfterSetting", {m_Self, &on});
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    const AABB back = Value<AABB>(Call("SkinnedMeshRendererCalls", "BoundsAfterSetting", {m_Self, &box}));
    EXPECT_EQ(box, back);
    // After a script has set the box, the renderer must not count its bounds as dirty.
    EXPECT_FALSE(m_Renderer->GetDirtyAABB());

    Transform& root = TransformOf(*Make("root"));
    Call("SkinnedMeshRendererCalls", "SetRootBone", {m_Self, Wrap(root)});
    EXPECT_EQ(root.GetInstanceID(), m_Renderer->GetRootBone().GetInstanceID());
    EXPECT_EQ(&root, Native<Transform>(Call("SkinnedMeshRendererCalls", "RootBone", {m_Self})));
    // Null takes the root bone away and leaves an empty reference.
    Call("SkinnedMeshRendererCalls", "SetRootBone", {m_Self, nullptr});
    EXPECT_TRUE(m_Renderer->GetRootBone().IsNull());

    // This fixture has no list for such objects, so the mesh is destroyed at the end of the test,
    // after the renderer has let go of it. The checks in between do not stop the test, so that
    // line is reached even when one fails.
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    Call("SkinnedMeshRendererCalls", "SetSharedMesh", {m_Self, Wrap(*mesh)});
    EXPECT_EQ(mesh, m_Renderer->GetMesh());
    EXPECT_EQ(mesh, Native<Mesh>(Call("SkinnedMeshRendererCalls", "SharedMesh", {m_Self})));
    Call("SkinnedMeshRendererCalls", "SetSharedMesh", {m_Self, nullptr});
    EXPECT_EQ(nullptr, m_Renderer->GetMesh());
    DestroySingleObject(mesh);
}

// In the first call the renderer is alive, so its exception is about the missing bake target.
TEST_F(SkinnedMeshRendererBindingsTest, NullRenderersAndBakeTargetsRaise)
{
    EXPECT_EQ("System.NullReferenceException", Raised("SkinnedMeshRendererCalls", "BakeNull", {m_Self}));
    EXPECT_EQ("System.NullReferenceException", Raised("SkinnedMeshRendererCalls", "QualityOfNull", {}));
}
} // namespace
