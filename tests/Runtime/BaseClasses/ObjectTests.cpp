/*
 * Checks the object base class from creation to destruction: flags and names, casts by class,
 * references that turn from an id into a pointer on first use, and the link to a managed wrapper.
 * Each test creates its objects through the registry and destroys them itself, because the fixture
 * fails any test that ends with a different object count. Tests that need a persistent manager or
 * scripting runtime declare a fake locally, and the others run with none installed.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/DirectObjectRef.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/BaseClasses/ObjectTestClasses.h"

namespace
{
class ObjectTest : public ObjectLeakCheckTest
{
};

TEST_F(ObjectTest, BaseBehaviourAndFlags)
{
    Object* object = CreateTestObject<Object>(CLASS_EditorExtension);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    EXPECT_STREQ(object->GetName(), "");
    // This class stores no name, so the call is accepted and has no effect.
    object->SetName("ignored");
    EXPECT_STREQ(object->GetName(), "");
    EXPECT_EQ(object->GetClassID(), CLASS_EditorExtension);
    EXPECT_EQ(object->GetClassName(), "EditorExtension");
    EXPECT_FALSE(static_cast<EditorExtension*>(object)->IsPrefabAsset());
    EXPECT_FALSE(object->IsLeafForGarbageCollection());
    EXPECT_FALSE(object->IsScriptObject());
    EXPECT_EQ(object->GetRuntimeMemorySize(), 0u);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(object->GetHideFlags(), 0);
    EXPECT_EQ(object->GetTemporaryFlags(), 0u);
    EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(object->GetGCHandle(), 0u);

    // Hide flags keep the low four bits: 0xFD is 1111 1101, of which 1101, or 0xD, remains.
    object->SetHideFlags(0xFD);
    EXPECT_EQ(object->GetHideFlags(), 0xD);
    // Temporary flags keep eight bits, so 0x1A5 becomes 0xA5. The checks that follow show that
    // writing either field leaves the other alone.
    object->SetTemporaryFlags(0x1A5);
    EXPECT_EQ(object->GetTemporaryFlags(), 0xA5u);
    EXPECT_EQ(object->GetHideFlags(), 0xD);
    object->SetHideFlags(0);
    EXPECT_EQ(object->GetTemporaryFlags(), 0xA5u);
    object->SetIsPersistent(true);
    EXPECT_TRUE(object->IsPersistent());
    object->SetIsPersistent(false);
    DestroySingleObject(object);
}

TEST_F(ObjectTest, NamedObjectKeepsItsNameInLabel43)
{
    TestTexture* texture = CreateTestObject<TestTexture>(CLASS_Texture);
    Object* asObject = texture;
    EXPECT_STREQ(asObject->GetName(), "");
    // The object was created under kMemBaseObject, but its name's storage is charged to a
    // different label.
    EXPECT_EQ(texture->GetNameLabel(), kMemSTL);
    asObject->SetName("Bricks with a name long enough to leave the small-string buffer");
    EXPECT_STREQ(asObject->GetName(), "Bricks with a name long enough to leave the small-string buffer");
    // The argument points into the name's own buffer, so the setter must not release that buffer
    // before it has read the text.
    asObject->SetName(asObject->GetName()); // same text: nothing to do
    EXPECT_STREQ(asObject->GetName(), "Bricks with a name long enough to leave the small-string buffer");
    // Null clears the name, just as an empty string would.
    asObject->SetName(nullptr);
    EXPECT_STREQ(asObject->GetName(), "");
    EXPECT_EQ(texture->GetClassName(), "Texture");
    DestroySingleObject(texture);
}

TEST_F(ObjectTest, DynamicObjectCast)
{
    Object* box = CreateTestObject<Object>(CLASS_BoxCollider);
    Object* texture = CreateTestObject<Object>(CLASS_Texture);
    // A cast succeeds for the object's own class and for its bases. The box descends from
    // TestCollider and EditorExtension but not from NamedObject, which is on the texture's side.
    EXPECT_EQ(DynamicObjectCast<TestCollider>(box), box);
    EXPECT_EQ(DynamicObjectCast<TestBoxCollider>(box), box);
    EXPECT_EQ(DynamicObjectCast<EditorExtension>(box), box);
    EXPECT_EQ(DynamicObjectCast<NamedObject>(box), nullptr);
    EXPECT_EQ(DynamicObjectCast<NamedObject>(texture), texture);
    EXPECT_EQ(DynamicObjectCast<TestCollider>(texture), nullptr);
    EXPECT_EQ(DynamicObjectCast<TestCollider>(nullptr), nullptr);
    DestroySingleObject(box);
    DestroySingleObject(texture);
}

TEST_F(ObjectTest, DirectObjectRefResolvesLazily)
{
    Object* target = CreateTestObject<Object>(CLASS_Texture, 8000);
    DirectObjectRef ref;
    EXPECT_TRUE(ref.IsNull());
    EXPECT_EQ(ref.GetInstanceID(), 0);
    EXPECT_EQ(ref.Get(), nullptr);

    // An unresolved reference holds the id with the lowest bit set, 8000 | 1 = 8001. An aligned
    // pointer has that bit clear, which is how one field can hold either form; it also means that
    // ids must be even.
    ref.SetInstanceID(8000);
    EXPECT_FALSE(ref.IsResolved());
    EXPECT_EQ(ref.GetRawValue(), 8001u);
    EXPECT_EQ(ref.GetInstanceID(), 8000);
    // The first Get swaps the stored id for the pointer. The id reported afterwards is still 8000,
    // although the field no longer contains it.
    EXPECT_EQ(ref.Get(), target);
    EXPECT_TRUE(ref.IsResolved());
    EXPECT_EQ(ref.GetRawValue(), reinterpret_cast<uintptr_t>(target));
    EXPECT_EQ(ref.GetInstanceID(), 8000);

    // Negative ids survive the round trip through the pointer-sized field.
    Object* runtime = CreateTestObject<Object>(CLASS_BoxCollider);
    DirectObjectRef negative;
    negative.SetInstanceID(runtime->GetInstanceID());
    EXPECT_EQ(negative.GetInstanceID(), runtime->GetInstanceID());
    EXPECT_EQ(ResolveDirectObjectRef(negative), runtime);

    DestroySingleObject(target);
    DestroySingleObject(runtime);
}

TEST_F(ObjectTest, UnresolvableDirectObjectRefForgetsItsID)
{
    FakePersistentManager manager;
    // Created with id 0 and in loading-thread mode, so nothing is found under 9000 in memory and
    // the reference has to ask the manager.
    Object* onDisk = CreateTestObject<Object>(CLASS_Texture, 0, CreateForLoadingThread);
    manager.loadable[9000] = onDisk;

    DirectObjectRef missing;
    missing.SetInstanceID(9002);
    // A failed lookup zeroes the field, so the reference becomes null and no longer reports 9002.
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_EQ(missing.GetRawValue(), 0u);
    EXPECT_EQ(missing.GetInstanceID(), 0);

    DirectObjectRef loadable;
    loadable.SetInstanceID(9000);
    EXPECT_EQ(loadable.Get(), onDisk);
    // One request for each id, in the order of the Get calls; the miss is in the list too.
    EXPECT_EQ(manager.readCalls, (std::vector<int32_t>{9002, 9000}));

    // Reserved and negative ids never reach a table probe or the persistent manager.
    DirectObjectRef reserved;
    reserved.SetInstanceID(-2);
    EXPECT_EQ(reserved.Get(), nullptr);
    DirectObjectRef gone;
    gone.SetInstanceID(-123456);
    EXPECT_EQ(gone.Get(), nullptr);
    EXPECT_EQ(gone.GetRawValue(), 0u);
    // Still the two earlier requests: neither -2 nor -123456 added one.
    EXPECT_EQ(manager.readCalls.size(), 2u);
    DeleteObjectNow(onDisk);
}

TEST_F(ObjectTest, ManagedWrapperWithoutRuntime)
{
    // Holds only if fakes in earlier tests have uninstalled themselves.
    ASSERT_EQ(GetScriptingRuntimeInterface(), nullptr);
    ScriptingObjectWrapper wrapper;
    EXPECT_EQ(CreateScriptingGCHandle(&wrapper), 0u);
    EXPECT_EQ(CreateScriptingWeakGCHandle(&wrapper), 0u);
    EXPECT_EQ(GetScriptingGCHandleTarget(5), nullptr);
    FreeScriptingGCHandle(5);

    Object* object = CreateTestObject<Object>(CLASS_Texture);
    // Without a runtime the wrapper is still remembered, but no handle backs it. Weakening then
    // has nothing to convert, and restoring reports failure.
    object->SetCachedScriptingObject(&wrapper);
    EXPECT_EQ(object->GetCachedScriptingObject(), &wrapper);
    EXPECT_EQ(object->GetGCHandle(), 0u);
    object->WeakenScriptingObject();
    EXPECT_FALSE(object->RestoreScriptingObject());
    object->SetCachedScriptingObject(nullptr);
    EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);
    DestroySingleObject(object);
}

TEST_F(ObjectTest, ManagedWrapperAttachDetach)
{
    FakeScriptingRuntime runtime;
    ScriptingObjectWrapper wrapper;
    Object* object = CreateTestObject<Object>(CLASS_Texture);
    // Set by hand so that the null seen after detaching is a real change and not the wrapper's
    // initial value.
    wrapper.cachedPtr = object;

    object->SetCachedScriptingObject(&wrapper);
    const uint32_t handle = object->GetGCHandle();
    ASSERT_NE(handle, 0u);
    EXPECT_FALSE(runtime.IsWeak(handle));
    EXPECT_EQ(object->GetCachedScriptingObject(), &wrapper);
    // Detaching works on both sides: the wrapper loses its pointer to the object, and the object
    // frees its handle.
    object->SetCachedScriptingObject(nullptr);
    EXPECT_EQ(wrapper.cachedPtr, nullptr);
    EXPECT_EQ(object->GetGCHandle(), 0u);
    EXPECT_TRUE(runtime.handles.empty());
    object->SetCachedScriptingObject(nullptr); // nothing attached: nothing to do

    // Attaching over an attached wrapper detaches the first one instead of leaking its handle.
    ScriptingObjectWrapper other;
    object->SetCachedScriptingObject(&wrapper);
    // Starts after the first attach, so the single entry counted below comes from the replacement.
    LogCapture capture;
    object->SetCachedScriptingObject(&other);
    EXPECT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(object->GetCachedScriptingObject(), &other);
    // One handle, not two: the first wrapper's was freed when the second took its place.
    EXPECT_EQ(runtime.handles.size(), 1u);

    // Destruction detaches the wrapper and frees its handle.
    other.cachedPtr = object;
    // The fake runtime must still be alive here, because destruction frees the handle through it.
    DestroySingleObject(object);
    EXPECT_EQ(other.cachedPtr, nullptr);
    EXPECT_TRUE(runtime.handles.empty());
}

TEST_F(ObjectTest, WeakenAndRestoreAroundACollection)
{
    FakeScriptingRuntime runtime;
    ScriptingObjectWrapper survivor;
    ScriptingObjectWrapper collected;
    Object* kept = CreateTestObject<Object>(CLASS_Texture);
    Object* dropped = CreateTestObject<Object>(CLASS_BoxCollider);
    survivor.cachedPtr = kept;
    collected.cachedPtr = dropped;
    kept->SetCachedScriptingObject(&survivor);
    dropped->SetCachedScriptingObject(&collected);

    // Weakening replaces the strong handle with a weak one and cuts the pointers in both
    // directions. Two objects therefore still hold two handles.
    kept->WeakenScriptingObject();
    dropped->WeakenScriptingObject();
    EXPECT_EQ(kept->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(survivor.cachedPtr, nullptr);
    EXPECT_TRUE(runtime.IsWeak(kept->GetGCHandle()));
    EXPECT_EQ(runtime.handles.size(), 2u);
    // Weakening twice keeps one handle.
    kept->WeakenScriptingObject();
    EXPECT_EQ(runtime.handles.size(), 2u);

    // From here the weak handle to this wrapper resolves to null, while the survivor's still finds
    // its target.
    collected.collected = true;
    // A successful restore makes the handle strong again and reconnects both pointers. A failed
    // one frees the dead weak handle, which takes the count from two to one.
    EXPECT_TRUE(kept->RestoreScriptingObject());
    EXPECT_FALSE(dropped->RestoreScriptingObject());
    EXPECT_EQ(kept->GetCachedScriptingObject(), &survivor);
    EXPECT_FALSE(runtime.IsWeak(kept->GetGCHandle()));
    EXPECT_EQ(survivor.cachedPtr, kept);
    EXPECT_EQ(dropped->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(dropped->GetGCHandle(), 0u);
    EXPECT_EQ(runtime.handles.size(), 1u);
    // With the handle already 0, a repeated restore fails quietly.
    EXPECT_FALSE(dropped->RestoreScriptingObject());

    // A weak handle still held at destruction is freed too.
    kept->WeakenScriptingObject();
    DestroySingleObject(kept);
    DestroySingleObject(dropped);
    EXPECT_TRUE(runtime.handles.empty());
}

TEST_F(ObjectTest, DestroyImmediateGuard)
{
    EXPECT_FALSE(IsDestroyImmediateForbidden());
    SetDestroyImmediateForbidden(true);
    EXPECT_TRUE(IsDestroyImmediateForbidden());
    // The guard is process-wide, so it has to be off again before the next test.
    SetDestroyImmediateForbidden(false);
    EXPECT_FALSE(IsDestroyImmediateForbidden());
}
} // namespace
