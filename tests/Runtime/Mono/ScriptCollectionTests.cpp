// The unused-asset collection with the scripting runtime's hooks installed: a real managed collection
// decides which script-made objects managed code still holds, and the ones it lets go are told first.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/ManagedGarbageCollection.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
const char* const kNewWarning = "must be instantiated using the ScriptableObject.CreateInstance method";

class ScriptCollectionTest : public ManagerTest
{
protected:
    ScriptCollectionTest()
        : ManagerTest({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                       {CLASS_GameObject, &RegisterClass_GameObject},
                       {CLASS_Component, &RegisterClass_Component},
                       {CLASS_Behaviour, &RegisterClass_Behaviour},
                       {CLASS_Transform, &RegisterClass_Transform},
                       {CLASS_MonoManager, &RegisterClass_MonoManager},
                       {CLASS_MonoScript, &RegisterClass_MonoScript},
                       {CLASS_MonoBehaviour, &RegisterClass_MonoBehaviour}})
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
        static bool copied = false;
        if (!copied)
        {
            copied = true;
            ScriptingTestRuntime::CopyIntoManaged(
                AppendPathName(ScriptingTestRuntime::ManagedFolder(), "HalvoEngine.dll"), "HalvoEngine.dll");
            ScriptingTestRuntime::CopyIntoManaged(
                ScriptingTestRuntime::FixtureAssemblyPath("HalvoTestScripts.dll"), "HalvoTestScripts.dll");
        }
        m_SavedProjectFolder = GetProjectFolder();
        SetProjectFolder(ScriptingTestRuntime::ProjectFolder());
        m_Mono = MakeManager<MonoManager>(CLASS_MonoManager, ManagerTable::kMonoManager);
        ASSERT_NE(m_Mono, nullptr);
        m_Mono->SetAssemblyNames({"HalvoEngine.dll", "Unused.dll", "HalvoTestScripts.dll"});
        {
            LogCapture quiet;
            ASSERT_EQ(m_Mono->ReloadAssembly(m_Mono->BuildAssemblyLoadMask()), MonoManager::kReloadSucceeded);
        }
        SetIsWorldPlaying(true);
        // The script asset stays whatever the collections find: it stands for the build's scripts.
        MonoScript* script = static_cast<MonoScript*>(
            Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
        script->Reset();
        script->SetName("CollectedAsset");
        script->SetClassIdentity("CollectedAsset", "HalvoTests", "HalvoTestScripts.dll");
        script->SetHideFlags(4);
        script->PostLoad(0);
        m_Mono->GetScripts().Register(script->GetInstanceID());
        Call("Journal", "Take");
    }

    void TearDown() override
    {
        Call("AssetHolder", "Release");
        for (int classID : {CLASS_MonoBehaviour, CLASS_MonoScript})
        {
            dynamic_array<Object*> objects;
            Object::FindObjectsOfType(classID, &objects, true);
            for (Object* object : objects)
                DestroySingleObject(object);
        }
        RunQueuedMainThreadReleases();
        SetIsWorldPlaying(false);
        SetProjectFolder(m_SavedProjectFolder);
        ManagerTest::TearDown();
    }

    // A static method of the fixture class with string and bool arguments as given; its result as text.
    std::string Call(const char* className, const char* methodName, std::vector<void*> arguments = {})
    {
        MonoClass* klass = mono_class_from_name(m_Mono->GetAssemblyImage(2), "HalvoTests", className);
        MonoMethod* method =
            klass != nullptr
                ? mono_class_get_method_from_name(klass, methodName, static_cast<int>(arguments.size()))
                : nullptr;
        EXPECT_NE(method, nullptr) << className << "." << methodName;
        if (method == nullptr)
            return "";
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.data(), &exception);
        EXPECT_EQ(exception, nullptr) << ScriptingTestRuntime::ExceptionMessage(exception);
        if (result == nullptr)
            return "";
        if (mono_object_get_class(result) == mono_get_int32_class())
            return std::to_string(*static_cast<int*>(mono_object_unbox(result)));
        return ScriptingStringToUTF8Lossy(reinterpret_cast<MonoString*>(result));
    }

    // Makes an asset in managed code and answers its instance id; no pointer to it stays on this side.
    InstanceID MakeAsset(const char* method, const char* label, bool destroySelfOnDisable = false)
    {
        MonoString* text = mono_string_new(mono_domain_get(), label);
        std::vector<void*> arguments = {text};
        if (std::string(method) == "MakeHeld")
            arguments.push_back(&destroySelfOnDisable);
        return std::stoi(Call("AssetHolder", method, arguments));
    }

    MonoManager* m_Mono = nullptr;
    std::string m_SavedProjectFolder;
};

TEST_F(ScriptCollectionTest, TheRuntimesStartInstallsTheCollectorsScriptingHooks)
{
    EXPECT_TRUE(AreGarbageCollectScriptingHooksInstalled());
    const GarbageCollectScriptingHooks hooks = GetGarbageCollectScriptingHooks();
    EXPECT_EQ(hooks.collectManagedGarbage, &CollectManagedGarbage);
    EXPECT_EQ(hooks.canBeDeleted, &CanScriptComponentBeDeleted);
    EXPECT_EQ(hooks.rebuildMonoInstance, &RebuildScriptComponentInstance);
}

// What managed code holds survives with its fields; what nothing holds is collected on the managed side
// first, so the engine object goes without a call into an instance that no longer exists.
TEST_F(ScriptCollectionTest, AScriptableObjectHeldFromAStaticSurvivesAndOneNothingHoldsIsUnloaded)
{
    LogCapture capture;
    const InstanceID held = MakeAsset("MakeHeld", "kept");
    const InstanceID loose = MakeAsset("MakeLoose", "loose");
    EXPECT_EQ(capture.CountMessages(kNewWarning), 2u);
    ASSERT_NE(Object::FindLoadedObjectByID(held), nullptr);
    ASSERT_NE(Object::FindLoadedObjectByID(loose), nullptr);

    GarbageCollectSharedAssets(true);
    EXPECT_NE(Object::FindLoadedObjectByID(held), nullptr);
    EXPECT_EQ(Object::FindLoadedObjectByID(loose), nullptr);
    EXPECT_EQ(Call("AssetHolder", "DescribeHeld"), "kept 4,7,42");
    EXPECT_EQ(Call("Journal", "Take"), "");

    // Its wrapper is back on a strong handle: a second collection finds it the same.
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Object::FindLoadedObjectByID(held));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_TRUE(behaviour->IsInstanceConnected());
    GarbageCollectSharedAssets(true);
    EXPECT_EQ(Call("AssetHolder", "DescribeHeld"), "kept 4,7,42");
    EXPECT_FALSE(capture.HasMessage("no scripting hooks installed"));
}

// Without managed references as roots a held scriptable object is unreferenced too: it is told
// (OnDisable, then OnDisableINTERNAL) and deleted, and scripts then see it as destroyed.
TEST_F(ScriptCollectionTest, WithoutManagedRootsAHeldScriptableObjectIsToldAndUnloaded)
{
    const InstanceID held = MakeAsset("MakeHeld", "kept");
    GarbageCollectSharedAssets(false);
    EXPECT_EQ(Object::FindLoadedObjectByID(held), nullptr);
    EXPECT_EQ(Call("Journal", "Take"), "OnDisable kept OnDisableINTERNAL kept");
    EXPECT_EQ(Call("AssetHolder", "DescribeHeld"), "null");
}

// An OnDisable that destroys its own object while the collection unloads it is refused as a second
// destroy; the object goes once, by the collection.
TEST_F(ScriptCollectionTest, AnAssetThatDestroysItselfInItsUnloadOnDisableGoesOnce)
{
    const InstanceID held = MakeAsset("MakeHeld", "self", true);
    LogCapture capture;
    GarbageCollectSharedAssets(false);
    EXPECT_EQ(Object::FindLoadedObjectByID(held), nullptr);
    EXPECT_EQ(
        capture.CountMessages("Destroying object multiple times. Don't use DestroyImmediate on the same "
                              "object in OnDisable or OnDestroy."),
        1u);
    EXPECT_EQ(Call("Journal", "Take"), "OnDisable self OnDisableINTERNAL self");
    EXPECT_EQ(Call("AssetHolder", "DescribeHeld"), "null");
}

TEST_F(ScriptCollectionTest, ObjectsThatAreNoScriptBehavioursAreLetGoAndNotRebuilt)
{
    Halvo::GameObject* gameObject = CreateGameObject("Plain", "Transform", nullptr);
    ASSERT_NE(gameObject, nullptr);
    EXPECT_TRUE(CanScriptComponentBeDeleted(*gameObject));
    RebuildScriptComponentInstance(*gameObject);
    DestroyObjectChecked(gameObject);
}

// A runtime that never installed its side is named, not silently skipped.
TEST_F(ScriptCollectionTest, ACollectionWithWrappersButNoHooksSaysSo)
{
    const InstanceID held = MakeAsset("MakeHeld", "kept");
    UninstallGarbageCollectScriptingHooks();
    EXPECT_FALSE(AreGarbageCollectScriptingHooksInstalled());
    LogCapture capture;
    GarbageCollectSharedAssets(true);
    InstallGarbageCollectScriptingHooks();
    EXPECT_EQ(
        capture.CountMessages("Unloading unused assets with managed objects alive but no scripting hooks "
                              "installed (SetGarbageCollectScriptingHooks): no managed collection runs and "
                              "script objects are not told."),
        1u);
    EXPECT_NE(Object::FindLoadedObjectByID(held), nullptr);
}
} // namespace
