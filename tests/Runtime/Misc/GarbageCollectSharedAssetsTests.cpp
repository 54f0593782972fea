/*
 * Builds small object graphs, runs GarbageCollectSharedAssets over them and checks by instance id
 * which objects are still loaded. Simple classes take engine class ids, so objects made by id or
 * read from a file are the test types, and the pass reaches their pointers through the transfer
 * overrides. A fake managed runtime and three hook functions play the scripting side; they share
 * globals with the fixture, which resets them between runs. The base fixture works on objects made
 * in memory, while the derived one writes a serialized file, loads it and checks unloading and
 * reading again. SetUp must come before objects are made, and TearDown checks that objects and
 * handles are gone.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/MachTime.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Texture-like: a leaf, its references are never followed.
class TestTexture : public Object
{
public:
    explicit TestTexture(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return CLASS_Texture2D; }
    bool IsLeafForGarbageCollection() const override { return true; }
    // The value comes only from file data, so a texture made in memory keeps 0 and one read from
    // the prefab file gets 5.
    void TransferRead(BinaryReadTransfer& transfer) override { transfer.Transfer(m_Value, "m_Value"); }
    int32_t m_Value = 0;
};

// Any object with one persistent pointer: material-like (21), asset bundle (142), a plain asset.
template <int kClassID> class TestReferrer : public Object
{
public:
    explicit TestReferrer(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return kClassID; }
    // This is the one override here that exposes m_Ref. Without it the pass would have no way from
    // a material to its texture, and the texture would count as unused.
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override { transfer.Transfer(m_Ref, "m_Ref"); }
    PPtr<Object> m_Ref;
};
typedef TestReferrer<CLASS_Material> TestMaterial;
typedef TestReferrer<CLASS_AssetBundle> TestAssetBundle;
typedef TestReferrer<CLASS_TextAsset> TestPlainAsset;

// Renderer-like (23) and script-like (114) components: the game-object reference plus one pointer; the
// script also carries a value read from its file.
template <int kClassID> class TestReferringComponent : public Component
{
public:
    explicit TestReferringComponent(MemoryLabel label) : Component(label) {}
    int GetClassID() const override { return kClassID; }
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override
    {
        // The base transfer passes on the game object reference; without it a component would
        // expose only m_Ref.
        Component::Transfer(transfer);
        transfer.Transfer(m_Ref, "m_Ref");
    }
    void TransferRead(BinaryReadTransfer& transfer) override
    {
        // The read order is the byte layout of the script in WritePrefabFile: game object pointer,
        // then the value, then the reference. Changing one side without the other makes the fields
        // read each other's bytes.
        Component::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Ref, "m_Ref");
    }
    PPtr<Object> m_Ref;
    int32_t m_Value = 0;
};
typedef TestReferringComponent<CLASS_MeshRenderer> TestRenderer;
typedef TestReferringComponent<CLASS_MonoBehaviour> TestScript;

// Becomes a root only once a test puts it into the manager table; creating one is not enough to
// set the slot.
class TestManager : public GlobalGameManager
{
public:
    explicit TestManager(MemoryLabel label) : GlobalGameManager(label) {}
    int GetClassID() const override { return CLASS_ResourceManager; }
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override { transfer.Transfer(m_Ref, "m_Ref"); }
    PPtr<Object> m_Ref;
};

// Stand-ins under the engine ids of the assets, renderers, scripts and the resource manager.
void RegisterClass_TestAssets()
{
    // Each id is paired with the factory for its type. New casts the created object by that
    // pairing without a check, so an id registered with another type would give a wrong cast.
    Object::RegisterClass(CLASS_Texture2D, CLASS_Object, "Texture2D", sizeof(TestTexture),
                          &ProduceObject<TestTexture>, false);
    Object::RegisterClass(CLASS_Material, CLASS_Object, "Material", sizeof(TestMaterial),
                          &ProduceObject<TestMaterial>, false);
    Object::RegisterClass(CLASS_AssetBundle, CLASS_Object, "AssetBundle", sizeof(TestAssetBundle),
                          &ProduceObject<TestAssetBundle>, false);
    Object::RegisterClass(CLASS_TextAsset, CLASS_Object, "TextAsset", sizeof(TestPlainAsset),
                          &ProduceObject<TestPlainAsset>, false);
    Object::RegisterClass(CLASS_MeshRenderer, CLASS_Component, "MeshRenderer", sizeof(TestRenderer),
                          &ProduceObject<TestRenderer>, false);
    Object::RegisterClass(CLASS_MonoBehaviour, CLASS_Component, "MonoBehaviour", sizeof(TestScript),
                          &ProduceObject<TestScript>, false);
    Object::RegisterClass(CLASS_ResourceManager, CLASS_GlobalGameManager, "ResourceManager",
                          sizeof(TestManager), &ProduceObject<TestManager>, false);
}

void EnsureClasses()
{
    // SetUp runs for each test and is also called by hand inside loops, so the flag keeps the
    // classes from being registered twice in one process.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTestClasses({&RegisterClass_Object, &RegisterClass_EditorExtension, &RegisterClass_GameObject,
                         &RegisterClass_Component, &RegisterClass_Transform, &RegisterClass_GameManager,
                         &RegisterClass_GlobalGameManager, &RegisterClass_TestAssets});
    GetMessageHandler().BuildMessageTable();
    BuildMessageHandlers();
}

// A managed heap in miniature: a wrapper lives while a strong handle or a script field holds it.
struct FakeWrapper
{
    // Plain back pointer that owns nothing. Attach sets it first, and later changes arrive through
    // SetWrapperCachedPtr.
    Object* cached = nullptr;
    // Models a reference from a managed field: it keeps the wrapper alive in Collect although no
    // handle records it.
    bool heldByScript = false;
    // Collection only sets this flag and frees no memory, so a test can keep a FakeWrapper
    // reference and still inspect it after the pass.
    bool collected = false;
};

// The engine sees wrappers as opaque ScriptingObjectWrapper pointers, which are really FakeWrapper
// addresses cast back and forth. Only wrappers made by Attach may be passed in, because the casts
// are unchecked.
class FakeManagedRuntime : public ScriptingRuntimeInterface
{
public:
    struct Handle
    {
        // Not owned: the wrappers vector owns the object, so it must not be cleared while handles
        // are still in use.
        FakeWrapper* wrapper;
        bool weak;
    };

    uint32_t CreateStrongHandle(ScriptingObjectWrapper* wrapper) override { return Add(wrapper, false); }
    uint32_t CreateWeakHandle(ScriptingObjectWrapper* wrapper) override { return Add(wrapper, true); }
    // Erasing by key does nothing for an unknown handle, so a double free goes unnoticed here; a
    // handle never freed shows up in TearDown.
    void FreeHandle(uint32_t handle) override { handles.erase(handle); }
    ScriptingObjectWrapper* GetHandleTarget(uint32_t handle) override
    {
        std::map<uint32_t, Handle>::iterator it = handles.find(handle);
        // A handle whose wrapper was collected stays in the map but reads as null, which is how a
        // dead weak target looks to the caller.
        if (it == handles.end() || it->second.wrapper->collected)
            return nullptr;
        return reinterpret_cast<ScriptingObjectWrapper*>(it->second.wrapper);
    }
    void SetWrapperCachedPtr(ScriptingObjectWrapper* wrapper, Object* object) override
    {
        reinterpret_cast<FakeWrapper*>(wrapper)->cached = object;
    }

    // Marks as collected each wrapper that neither a script field nor a strong handle holds. A
    // wrapper with heldByScript false and one weak handle is collected; turn that handle strong
    // and it stays. The flag is never cleared again, and handles are left for their owner to free.
    void Collect()
    {
        ++collections;
        for (std::unique_ptr<FakeWrapper>& wrapper : wrappers)
        {
            bool strong = wrapper->heldByScript;
            for (const std::pair<const uint32_t, Handle>& entry : handles)
                strong = strong || (entry.second.wrapper == wrapper.get() && !entry.second.weak);
            if (!strong)
                wrapper->collected = true;
        }
    }

    // Gives the object a new wrapper and links both ways. The returned reference stays valid when
    // more wrappers are added, since growing the vector moves the unique_ptrs and not the wrappers
    // they point to.
    FakeWrapper& Attach(Object& object, bool heldByScript)
    {
        wrappers.emplace_back(new FakeWrapper());
        FakeWrapper& wrapper = *wrappers.back();
        wrapper.heldByScript = heldByScript;
        wrapper.cached = &object;
        object.SetCachedScriptingObject(reinterpret_cast<ScriptingObjectWrapper*>(&wrapper));
        return wrapper;
    }

    std::vector<std::unique_ptr<FakeWrapper>> wrappers;
    std::map<uint32_t, Handle> handles;
    // Counting starts at 1, so the first handles are 1, 2, 3 and 0 is not handed out as a valid
    // one.
    uint32_t nextHandle = 1;
    int collections = 0;

private:
    uint32_t Add(ScriptingObjectWrapper* wrapper, bool weak)
    {
        handles[nextHandle] = Handle{reinterpret_cast<FakeWrapper*>(wrapper), weak};
        return nextHandle++;
    }
};

// The hooks are free functions without a context argument, so they reach the current fixture's
// runtime and record their calls through these globals.
FakeManagedRuntime* gRuntime = nullptr;
std::vector<InstanceID> gRebuilt;
std::vector<InstanceID> gAskedToDelete;
bool gCanBeDeleted = true;
// Optional callback that lets a test change the set of objects in the middle of a pass.
std::function<void()> gDuringCollection;

void FakeCollect()
{
    // The callback comes after the collection, so objects it makes or deletes have no influence on
    // which wrappers this collection takes.
    if (gRuntime != nullptr)
        gRuntime->Collect();
    if (gDuringCollection)
        gDuringCollection();
}
bool FakeCanBeDeleted(Object& script)
{
    // The question is recorded before the answer, so a refusal is visible to the test as well.
    gAskedToDelete.push_back(script.GetInstanceID());
    return gCanBeDeleted;
}
void FakeRebuild(Object& script)
{
    gRebuilt.push_back(script.GetInstanceID());
    // The new wrapper has no script field holding it, so only a strong handle could carry it
    // through another collection.
    if (gRuntime != nullptr)
        gRuntime->Attach(script, false);
}

uint64_t gTicks[2] = {0, 0};
int gTickReads = 0;
uint64_t SteppedTicks()
{
    // The first read gives the start tick and every later read the end tick, so extra clock reads
    // do not change the measured span. gTickReads must be set to 0 before each measurement.
    return gTicks[gTickReads++ < 1 ? 0 : 1];
}

class UnloadUnusedAssetsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClasses();
        // Baseline for the leak check in TearDown and for the object count expected in the summary
        // line.
        m_LiveAtStart = Object::GetLoadedObjectCount();
        SetScriptingRuntimeInterface(&m_Runtime);
        gRuntime = &m_Runtime;
        SetGarbageCollectScriptingHooks({&FakeCollect, &FakeCanBeDeleted, &FakeRebuild});
        gRebuilt.clear();
        gAskedToDelete.clear();
        gCanBeDeleted = true;
    }

    // Order matters here. The manager table is emptied before the objects in it are deleted, and
    // the runtime stays installed until the objects are gone, because handles leave its map only
    // through FreeHandle. The handle check therefore comes after the deletion, and the wrappers
    // are released last.
    void TearDown() override
    {
        // The callback may capture a test's local variables by reference, so it must not outlive
        // the test.
        gDuringCollection = nullptr;
        for (int slot = 0; slot < ManagerTable::kManagerCount; ++slot)
            SetManagerInTable(slot, nullptr);
        dynamic_array<Object*> objects;
        // Pointers are gathered first and deleted in a second loop, so the deletion does not alter
        // the set being searched.
        Object::FindObjectsOfType(CLASS_Object, &objects, false);
        for (Object* object : objects)
            DeleteObjectNow(object);
        m_Manager.reset();
        EXPECT_EQ(Object::GetLoadedObjectCount(), m_LiveAtStart) << "objects leaked";
        EXPECT_TRUE(m_Runtime.handles.empty()) << "GC handles leaked";
        m_Runtime.wrappers.clear();
        // Tests that call TearDown and SetUp inside a loop keep the same fixture object, and some
        // expect exactly one collection per round.
        m_Runtime.collections = 0;
        SetGarbageCollectScriptingHooks({nullptr, nullptr, nullptr});
        SetScriptingRuntimeInterface(nullptr);
        gRuntime = nullptr;
        SetMachTickSourceOverride(nullptr);
        ResetTimeToNanosecondsCache();
    }

public:
    // Public because the case lambdas in the roots test call it through a reference to this base
    // fixture, where protected access would not compile. T must be the type registered for
    // classID.
    template <class T> T& New(int classID)
    {
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister);
        object->Reset();
        return *static_cast<T*>(object);
    }

    // A game object with a transform and a renderer using the material.
    GameObject& NewRendererObject(const char* name, Object* material, TestRenderer** renderer = nullptr)
    {
        GameObject& gameObject = New<GameObject>(CLASS_GameObject);
        gameObject.SetName(name);
        // The transform is attached first, which puts it at index 0 and the renderer at index 1;
        // the first test reads the renderer by that index.
        gameObject.AttachComponent(New<Transform>(CLASS_Transform));
        TestRenderer& component = New<TestRenderer>(CLASS_MeshRenderer);
        component.m_Ref = PPtr<Object>(material);
        gameObject.AttachComponent(component);
        if (renderer != nullptr)
            *renderer = &component;
        return gameObject;
    }

    // A material using a new texture.
    TestMaterial& NewMaterialWithTexture(TestTexture** texture)
    {
        *texture = &New<TestTexture>(CLASS_Texture2D);
        TestMaterial& material = New<TestMaterial>(CLASS_Material);
        material.m_Ref = PPtr<Object>(*texture);
        return material;
    }

protected:
    // Looks only at objects in memory. FindObjectByID would read an unloaded asset back from its
    // file and so hide the very unloading under test.
    static bool IsLoaded(InstanceID id) { return Object::FindLoadedObjectByID(id) != nullptr; }

    FakeManagedRuntime m_Runtime;
    // Set only by the file tests; it stays null in the others, where resetting it has no effect.
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    TempFolder m_Folder;
    size_t m_LiveAtStart = 0;
};

// The kept chain runs from the scene's renderer to the material and on to the texture. The stray
// pair has the same inner link but nothing leads to it, which shows that being referenced by an
// unused object does not help.
TEST_F(UnloadUnusedAssetsTest, TextureOfASceneRenderersMaterialSurvivesUntilTheRendererIsDestroyed)
{
    TestTexture* texture;
    TestMaterial& material = NewMaterialWithTexture(&texture);
    TestTexture* strayTexture;
    TestMaterial& strayMaterial = NewMaterialWithTexture(&strayTexture);
    GameObject& scene = NewRendererObject("Scene", &material);
    // Ids are copied before the pass because references to unloaded objects dangle afterwards.
    const InstanceID ids[] = {texture->GetInstanceID(), material.GetInstanceID(), scene.GetInstanceID()};
    const InstanceID strayIDs[] = {strayTexture->GetInstanceID(), strayMaterial.GetInstanceID()};

    GarbageCollectSharedAssets(true);
    for (InstanceID id : ids)
        EXPECT_TRUE(IsLoaded(id)) << id;
    for (InstanceID id : strayIDs)
        EXPECT_FALSE(IsLoaded(id)) << id;
    EXPECT_EQ(scene.GetComponentCount(), 2);
    EXPECT_EQ(scene.GetComponentAtIndex(1)->GetTemporaryFlags() << Object::kTemporaryFlagsShift, 0x30u);

    // This removes the only path to the material, so the second pass must unload the same two
    // assets that the first one kept.
    DestroyGameObjectAndLoadedComponents(scene);
    GarbageCollectSharedAssets(true);
    EXPECT_FALSE(IsLoaded(ids[0]));
    EXPECT_FALSE(IsLoaded(ids[1]));
}

TEST_F(UnloadUnusedAssetsTest, RootsKeepWhatTheyReachAndNothingElseIsKept)
{
    struct Case
    {
        const char* name;
        // Makes the object under test and points it at the material. The fixture is passed in
        // because the lambdas capture nothing.
        std::function<Object*(UnloadUnusedAssetsTest&, Object& material)> makeRoot;
        bool kept;
    };
    const Case cases[] = {
        {"hide flag 4 asset",
         [](UnloadUnusedAssetsTest& test, Object& material) -> Object*
         {
             TestPlainAsset& asset = test.New<TestPlainAsset>(CLASS_TextAsset);
             asset.SetHideFlags(4);
             asset.m_Ref = PPtr<Object>(&material);
             return &asset;
         },
         true},
        {"asset bundle",
         [](UnloadUnusedAssetsTest& test, Object& material) -> Object*
         {
             TestAssetBundle& bundle = test.New<TestAssetBundle>(CLASS_AssetBundle);
             bundle.m_Ref = PPtr<Object>(&material);
             return &bundle;
         },
         true},
        {"manager of the table",
         [](UnloadUnusedAssetsTest& test, Object& material) -> Object*
         {
             TestManager& manager = test.New<TestManager>(CLASS_ResourceManager);
             manager.m_Ref = PPtr<Object>(&material);
             // TearDown clears the slot again, so the manager does not remain a root for the next
             // case.
             SetManagerInTable(ManagerTable::kResourceManager, &manager);
             return &manager;
         },
         true},
        {"persistent game object with hide flag 4",
         [](UnloadUnusedAssetsTest& test, Object& material) -> Object*
         {
             GameObject& prefab = test.NewRendererObject("Prefab", &material);
             prefab.SetIsPersistent(true);
             prefab.SetHideFlags(4);
             return &prefab;
         },
         true},
        {"asset nothing references",
         [](UnloadUnusedAssetsTest& test, Object& material) -> Object*
         {
             TestPlainAsset& asset = test.New<TestPlainAsset>(CLASS_TextAsset);
             asset.m_Ref = PPtr<Object>(&material);
             return &asset;
         },
         false},
        {"persistent game object nothing references",
         [](UnloadUnusedAssetsTest& test, Object& material) -> Object*
         {
             GameObject& prefab = test.NewRendererObject("Prefab", &material);
             // Differs from the kept prefab case only in the missing hide flags, so that pair
             // shows that the flag and not the persistence makes the root.
             prefab.SetIsPersistent(true);
             return &prefab;
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestTexture* texture;
        TestMaterial& material = NewMaterialWithTexture(&texture);
        const InstanceID textureID = texture->GetInstanceID();
        const InstanceID materialID = material.GetInstanceID();
        Object* root = c.makeRoot(*this, material);
        const InstanceID rootID = root->GetInstanceID();
        // Filled only for game object roots, which here have two components, the transform and the
        // renderer. They must share the fate of their game object.
        std::vector<InstanceID> componentIDs;
        if (GameObject* gameObject = DynamicObjectCast<GameObject>(root))
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                componentIDs.push_back(gameObject->GetComponentAtIndex(i)->GetInstanceID());

        GarbageCollectSharedAssets(false);
        EXPECT_EQ(IsLoaded(rootID), c.kept);
        EXPECT_EQ(IsLoaded(materialID), c.kept);
        EXPECT_EQ(IsLoaded(textureID), c.kept);
        for (InstanceID id : componentIDs)
            EXPECT_EQ(IsLoaded(id), c.kept) << "component " << id;
        // Starts the next case with no objects left over. Ending on SetUp also keeps the calls
        // paired, as the framework runs its own TearDown after the last case.
        TearDown();
        SetUp();
    }
}

TEST_F(UnloadUnusedAssetsTest, PrefabReachedFromTheSceneIsKeptWithItsComponents)
{
    TestTexture* texture;
    TestMaterial& material = NewMaterialWithTexture(&texture);
    TestRenderer* prefabRenderer;
    GameObject& prefab = NewRendererObject("Prefab", &material, &prefabRenderer);
    prefab.SetIsPersistent(true);
    TestRenderer* sceneRenderer;
    NewRendererObject("Scene", nullptr, &sceneRenderer);
    // The pointer goes to the prefab's game object and not to its renderer, so the texture
    // survives only if the pass continues from a game object to its components and from there to
    // the material.
    sceneRenderer->m_Ref = PPtr<Object>(&prefab);

    GarbageCollectSharedAssets(false);
    EXPECT_TRUE(IsLoaded(prefab.GetInstanceID()));
    EXPECT_TRUE(IsLoaded(prefabRenderer->GetInstanceID()));
    EXPECT_TRUE(IsLoaded(texture->GetInstanceID()));
}

TEST_F(UnloadUnusedAssetsTest, AssetHeldOnlyByAScriptFieldSurvivesOnlyWithManagedRoots)
{
    for (bool includeManaged : {true, false})
    {
        SCOPED_TRACE(includeManaged ? "managed roots" : "no managed roots");
        TestTexture* texture;
        TestMaterial& material = NewMaterialWithTexture(&texture);
        const InstanceID textureID = texture->GetInstanceID();
        const InstanceID materialID = material.GetInstanceID();
        // The material has no native referrer; the script field on its wrapper is the only thing
        // that can keep it and, through it, the texture.
        FakeWrapper& held = m_Runtime.Attach(material, true);
        TestPlainAsset& loose = New<TestPlainAsset>(CLASS_TextAsset);
        const InstanceID looseID = loose.GetInstanceID();
        // With no script field, only a strong handle could save this wrapper in Collect, so the
        // asset must go in both rounds.
        m_Runtime.Attach(loose, false);

        GarbageCollectSharedAssets(includeManaged);
        // The managed collection runs in both modes; the flag decides whether surviving wrappers
        // count as roots.
        EXPECT_EQ(m_Runtime.collections, 1);
        EXPECT_EQ(IsLoaded(materialID), includeManaged);
        EXPECT_EQ(IsLoaded(textureID), includeManaged);
        EXPECT_FALSE(IsLoaded(looseID));
        if (includeManaged)
        {
            // The wrapper is strong again and points at its object.
            EXPECT_EQ(material.GetCachedScriptingObject(), reinterpret_cast<ScriptingObjectWrapper*>(&held));
            EXPECT_EQ(held.cached, &material);
            // Must stop the test on failure: operator[] on the next line would insert an entry for
            // a missing handle, with a null wrapper.
            ASSERT_EQ(m_Runtime.handles.count(material.GetGCHandle()), 1u);
            EXPECT_FALSE(m_Runtime.handles[material.GetGCHandle()].weak);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(UnloadUnusedAssetsTest, WithoutWrappersTheManagedCollectionStillRuns)
{
    GarbageCollectSharedAssets(true);
    EXPECT_EQ(m_Runtime.collections, 1);
}

TEST_F(UnloadUnusedAssetsTest, UnusedScriptWithoutGameObjectIsDeletedWhenTheScriptingHostLetsGo)
{
    for (bool letGo : {true, false})
    {
        SCOPED_TRACE(letGo ? "lets go" : "holds on");
        // Set inside the loop because SetUp puts it back to true at the end of each round.
        gCanBeDeleted = letGo;
        TestScript& script = New<TestScript>(CLASS_MonoBehaviour);
        TestTexture& texture = New<TestTexture>(CLASS_Texture2D);
        script.m_Ref = PPtr<Object>(&texture);
        const InstanceID scriptID = script.GetInstanceID();
        const InstanceID textureID = texture.GetInstanceID();

        GarbageCollectSharedAssets(true);
        // Comparing the whole list shows that the host is asked once, about the script and not
        // about the texture.
        EXPECT_EQ(gAskedToDelete, std::vector<InstanceID>{scriptID});
        EXPECT_EQ(IsLoaded(scriptID), !letGo);
        // An unused script does not keep what it references.
        EXPECT_FALSE(IsLoaded(textureID));
        TearDown();
        SetUp();
    }
}

TEST_F(UnloadUnusedAssetsTest, ObjectsMadeOrDeletedDuringTheManagedCollectionAreHandled)
{
    // A wrapped object that goes away while managed code runs is skipped afterwards; a game object
    // made then has no mark, is reported and kept.
    TestPlainAsset& doomed = New<TestPlainAsset>(CLASS_TextAsset);
    // Held by a script field, so this asset would survive a normal pass with managed roots. Its
    // absence at the end is due to the deletion in the callback.
    m_Runtime.Attach(doomed, true);
    const InstanceID doomedID = doomed.GetInstanceID();
    InstanceID madeID = 0;
    // Runs inside FakeCollect while the pass is under way. The doomed object is looked up by id,
    // and madeID is captured by reference to bring the new id back out.
    gDuringCollection = [this, doomedID, &madeID]()
    {
        DeleteObjectNow(Object::FindLoadedObjectByID(doomedID));
        madeID = New<GameObject>(CLASS_GameObject).GetInstanceID();
    };
    LogCapture capture;
    GarbageCollectSharedAssets(true);
    EXPECT_EQ(capture.CountMessages("Marking game object for unloading BUG"), 1u);
    EXPECT_TRUE(IsLoaded(madeID));
    EXPECT_FALSE(IsLoaded(doomedID));
}

TEST_F(UnloadUnusedAssetsTest, SummaryLineCountsDeletedObjectsAndTime)
{
    TestTexture* texture;
    TestMaterial& material = NewMaterialWithTexture(&texture);
    NewRendererObject("Scene", &material);
    // The lone texture, the stray material and its texture make up the 3 objects unloaded.
    New<TestTexture>(CLASS_Texture2D);
    TestTexture* strayTexture;
    NewMaterialWithTexture(&strayTexture);
    // Left: the scene's game object, transform, renderer, material and texture.
    SetMachTimebaseOverride(1, 1);
    // Drops the cached conversion so that the 1 to 1 timebase takes effect, which makes one tick
    // one nanosecond. The span is then 3500000 - 1000000 = 2500000 ns, printed as 2.500000 ms.
    ResetTimeToNanosecondsCache();
    gTicks[0] = 1000000;
    gTicks[1] = 3500000;
    gTickReads = 0;
    SetMachTickSourceOverride(&SteppedTicks);

    LogCapture capture;
    GarbageCollectSharedAssets(true);
    ClearMachTimebaseOverride();
    // Compares the complete console text, so any further output during the pass fails the test
    // too. The 5 is the scene's objects on top of the baseline.
    EXPECT_EQ(capture.Console(), "\nUnloading 3 unused Assets to reduce memory usage. Loaded Objects now: " +
                                     std::to_string(m_LiveAtStart + 5) + ". Operation took 2.500000 ms.\n");
}

// Files: a prefab game object with a script component (value 7) that references a texture (value 5).
class UnloadFromFilesTest : public UnloadUnusedAssetsTest
{
protected:
    // Writes path ids 1, 2 and 3 for game object, script and texture, with pointers from 1 to 2, 2
    // to 1 and 2 to 3. The helper returns a value, so it uses EXPECT, as the ASSERT macros need a
    // void function.
    std::string WritePrefabFile()
    {
        SerializedFileDescription description;
        SerializedObjectDescription gameObject;
        gameObject.pathID = 1;
        gameObject.classID = gameObject.typeID = CLASS_GameObject;
        {
            ObjectDataWriter writer;
            // One component follows, given as its class id and a pointer to path id 2. The data
            // holds bare values without names, so the sequence of writes must match what the game
            // object reads.
            writer.WriteCount(1);
            writer.WriteSInt32(CLASS_MonoBehaviour);
            writer.WritePPtr(0, 2);
            writer.WriteUInt32(0);
            writer.WriteString("Prefab");
            writer.Align();
            writer.WriteUInt16(0);
            writer.WriteBool(false);
            EXPECT_TRUE(writer.Finish(gameObject.data));
        }
        SerializedObjectDescription script;
        script.pathID = 2;
        script.classID = script.typeID = CLASS_MonoBehaviour;
        {
            ObjectDataWriter writer;
            // Points back at the game object, then come value 7 and the texture pointer, in the
            // order TestReferringComponent::TransferRead takes them.
            writer.WritePPtr(0, 1);
            writer.WriteSInt32(7);
            writer.WritePPtr(0, 3);
            EXPECT_TRUE(writer.Finish(script.data));
        }
        SerializedObjectDescription texture;
        texture.pathID = 3;
        texture.classID = texture.typeID = CLASS_Texture2D;
        {
            ObjectDataWriter writer;
            writer.WriteSInt32(5);
            EXPECT_TRUE(writer.Finish(texture.data));
        }
        description.objects = {gameObject, script, texture};
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(WriteSerializedFile(description, bytes));
        const std::string path = m_Folder / "prefab.assets";
        EXPECT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
        return path;
    }

    void LoadPrefab()
    {
        m_Manager.reset(new PathNamePersistentManager(2));
        m_Path = WritePrefabFile();
        // Asking for an id only maps path and file id to an instance id; the lookups below bring
        // the objects into memory.
        for (int pathID = 1; pathID <= 3; ++pathID)
            m_IDs[pathID] = m_Manager->GetInstanceIDFromPathAndFileID(m_Path, pathID);
        ASSERT_NE(Object::FindObjectByID(m_IDs[1]), nullptr);
        ASSERT_NE(Object::FindObjectByID(m_IDs[2]), nullptr);
        ASSERT_NE(Object::FindObjectByID(m_IDs[3]), nullptr);
        // A game object that is not persistent would count as part of the scene and be kept, so
        // the unload test depends on this.
        ASSERT_TRUE(Object::FindLoadedObjectByID(m_IDs[1])->IsPersistent());
    }

    // Looks the script up anew on each call and does not load it. It must be in memory, since the
    // result is dereferenced without a null check.
    TestScript& Script() { return *static_cast<TestScript*>(Object::FindLoadedObjectByID(m_IDs[2])); }

    std::string m_Path;
    // Indexed directly by path id 1 to 3; slot 0 is unused.
    InstanceID m_IDs[4] = {0, 0, 0, 0};
};

TEST_F(UnloadFromFilesTest, UnreferencedPrefabIsDestroyedWithItsLoadedComponentsAndItsFileClosed)
{
    LoadPrefab();
    // Without this check, the later test for a closed stream would also pass if the file had never
    // been opened.
    ASSERT_TRUE(m_Manager->IsStreamLoaded(m_Path));

    LogCapture capture;
    GarbageCollectSharedAssets(false);
    for (int pathID = 1; pathID <= 3; ++pathID)
        EXPECT_FALSE(IsLoaded(m_IDs[pathID])) << pathID;
    EXPECT_FALSE(m_Manager->IsStreamLoaded(m_Path));
    // Only the start of the line is compared because the time in it varies from run to run.
    EXPECT_NE(capture.Console().find("Unloading 3 unused Assets to reduce memory usage."), std::string::npos);

    // The ids stay known: an unloaded asset is read again on demand.
    TestTexture* texture = DynamicObjectCast<TestTexture>(Object::FindObjectByID(m_IDs[3]));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->m_Value, 5);
}

TEST_F(UnloadFromFilesTest, ScriptWhoseInstanceWasCollectedIsRebuiltAndReadAgain)
{
    LoadPrefab();
    // The prefab is persistent and so no root by itself; its held wrapper makes it one, and the
    // script is kept as its component although its own wrapper is lost.
    GameObject& prefab = *static_cast<GameObject*>(Object::FindLoadedObjectByID(m_IDs[1]));
    // Managed code holds the prefab; nothing holds the script's instance.
    m_Runtime.Attach(prefab, true);
    FakeWrapper& lost = m_Runtime.Attach(Script(), false);
    // Differs from the 7 in the file, so the value afterwards tells whether the script was really
    // read again.
    Script().m_Value = 99;

    GarbageCollectSharedAssets(true);
    // Script() dereferences its lookup, so the test has to stop here if the script is gone.
    ASSERT_TRUE(IsLoaded(m_IDs[2]));
    EXPECT_TRUE(lost.collected);
    EXPECT_EQ(gRebuilt, std::vector<InstanceID>{m_IDs[2]});
    // The old wrapper was collected, so this one is the wrapper FakeRebuild attached.
    EXPECT_NE(Script().GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(Script().m_Value, 7);
    // Reading again must also restore the pointers: the game object is still the same instance,
    // and the texture stays loaded through the script's reference.
    EXPECT_EQ(Script().GetGameObjectPtr(), &prefab);
    EXPECT_TRUE(IsLoaded(m_IDs[1]));
    EXPECT_TRUE(IsLoaded(m_IDs[3]));
    EXPECT_EQ(Script().GetTemporaryFlags() << Object::kTemporaryFlagsShift, 0x70u);
}
} // namespace
