#pragma once
// The fixture of the script-asset and wrapper suites: the engine and fixture assemblies loaded into a
// MonoManager over a project folder of the process, the message table built, every log entry recorded
// with its mode and context.

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

struct LoggedEntry
{
    std::string message;
    int mode;
    int instanceID;
};
// Inline, so every source file that includes this header shares one list.
inline std::vector<LoggedEntry> gLogged;

// Keeps three of the arguments and drops the rest. The message is copied because the entry
// outlives the call.
inline void RecordEntry(const std::string& message, std::string&, std::string&, int, std::string&, int&, int mode,
                 int instanceID)
{
    gLogged.push_back(LoggedEntry{message, mode, instanceID});
}

using ScriptingTestRuntime::CopyIntoManaged;
using ScriptingTestRuntime::ProjectFolder;

typedef std::vector<uint8_t> Bytes;

// Least significant byte first, whatever the order of the host: 258 becomes 02 01 00 00.
inline Bytes Le32(int32_t value)
{
    // The shifts work on an unsigned value, so negatives are well defined too: -1 becomes four FF
    // bytes.
    const uint32_t v = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// A string as the engine stores it: count, bytes, padding to four.
inline Bytes AlignedString(const std::string& text)
{
    // The count is the length without padding: "abcde" gives 05 00 00 00, the five characters and
    // three zeros, twelve bytes in all.
    Bytes bytes = Le32(static_cast<int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    // The count takes four bytes itself, so aligning the whole also aligns the text. An empty text
    // or one of four characters gets no padding.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

// Joins the parts in order and adds no padding between them, so each part must bring its own.
inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// What the destroy hooks saw.
inline std::vector<InstanceID> gReleased;
// Set by a test to choose what BehaviourScript answers.
inline InstanceID gBehaviourScript = 0;

// Ignores the object, so every behaviour asked about reports the same script.
inline InstanceID BehaviourScript(Object&)
{
    return gBehaviourScript;
}

// Keeps the ID and not the pointer, so the list stays usable after the behaviour is gone.
inline void ReleaseBehaviour(Object& behaviour)
{
    gReleased.push_back(behaviour.GetInstanceID());
}

// Stands for the script behaviour class: only its class id matters to the script.
class TestScriptBehaviour : public Behaviour
{
public:
    explicit TestScriptBehaviour(MemoryLabel label) : Behaviour(label) {}
    int GetClassID() const override { return CLASS_MonoBehaviour; }
    // Empty, like its counterpart below, so the instance enters no manager's list.
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void Reset() override { Calls().push_back("Reset"); }
    void PostLoad(int mode) override { Calls().push_back("PostLoad " + std::to_string(mode)); }

    // What ran on any of them, in order.
    static std::vector<std::string>& Calls()
    {
        // Created on first use and kept for the whole process, so entries carry over from one test
        // to the next until cleared.
        static std::vector<std::string> calls;
        return calls;
    }
};

inline void RegisterTestScriptBehaviour()
{
    Object::RegisterClass(CLASS_MonoBehaviour, CLASS_Behaviour, "MonoBehaviour",
                          static_cast<int>(sizeof(TestScriptBehaviour)), &ProduceObject<TestScriptBehaviour>,
                          false);
}

class MonoScriptTest : public ManagerTest
{
protected:
    MonoScriptTest()
        : ManagerTest({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                       {CLASS_GameObject, &RegisterClass_GameObject},
                       {CLASS_Component, &RegisterClass_Component},
                       {CLASS_Behaviour, &RegisterClass_Behaviour},
                       {CLASS_MonoBehaviour, &RegisterTestScriptBehaviour},
                       {CLASS_Transform, &RegisterClass_Transform},
                       {CLASS_Camera, &RegisterClass_Camera},
                       {CLASS_Collider, &RegisterClass_Collider},
                       {CLASS_BoxCollider, &RegisterClass_BoxCollider},
                       {CLASS_Texture, &RegisterClass_Texture},
                       {CLASS_RenderTexture, &RegisterClass_RenderTexture},
                       {CLASS_NamedObject, &RegisterClass_NamedObject},
                       {CLASS_TextAsset, &RegisterClass_TextAsset},
                       {CLASS_MonoScript, &RegisterClass_MonoScript},
                       {CLASS_MonoManager, &RegisterClass_MonoManager}})
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
        CopyIntoManaged(AppendPathName(ScriptingTestRuntime::ManagedFolder(), "HalvoEngine.dll"),
                        "HalvoEngine.dll");
        CopyIntoManaged(ScriptingTestRuntime::FixtureAssemblyPath("HalvoTestScripts.dll"),
                        "HalvoTestScripts.dll");
        // Read before the folder is replaced, so that TearDown can put it back.
        m_SavedProjectFolder = GetProjectFolder();
        SetProjectFolder(ProjectFolder());
        m_Manager = MakeManager<MonoManager>(CLASS_MonoManager, ManagerTable::kMonoManager);
        ASSERT_NE(m_Manager, nullptr);
        // The position in this list is the assembly index: the test scripts sit at 2, where
        // FixtureClass looks. Unused.dll is not copied by this fixture and only holds place 1.
        m_Manager->SetAssemblyNames({"HalvoEngine.dll", "Unused.dll", "HalvoTestScripts.dll"});
        {
            // The capture ends with this block, before the recording callback is installed.
            LogCapture quiet;
            ASSERT_EQ(m_Manager->ReloadAssembly(m_Manager->BuildAssemblyLoadMask()), MonoManager::kReloadSucceeded);
        }
        GetMessageHandler().BuildMessageTable();
        gLogged.clear();
        SetLogEntryCallback(&RecordEntry);
    }

    void TearDown() override
    {
        // Removed first, so entries logged during teardown do not reach gLogged.
        SetLogEntryCallback(nullptr);
        // The scripts go while the hooks and the managers are still in place.
        for (Object* script : m_Scripts)
            DestroySingleObject(script);
        m_Scripts.clear();
        SetMonoScriptBehaviourHooks(nullptr, nullptr);
        SetProjectFolder(m_SavedProjectFolder);
        ManagerTest::TearDown();
    }

    // The fixture owns the result: a test must not destroy it, or TearDown would destroy it a
    // second time.
    MonoScript& NewScript()
    {
        Object* object = Object::CreateByClassID(CLASS_MonoScript, 0, kMemTextAsset, CreateAndRegister);
        m_Scripts.push_back(object);
        return *static_cast<MonoScript*>(object);
    }

    // A script of the fixture class, loaded as a file's script would be.
    MonoScript& LoadScript(const char* className)
    {
        MonoScript& script = NewScript();
        // The identity is set before PostLoad, which expects the fields to be filled as they are
        // after reading.
        script.SetClassIdentity(className, "HalvoTests", "HalvoTestScripts.dll");
        script.PostLoad(0);
        return script;
    }

    // Gives null when the namespace has no class of that name.
    MonoClass* FixtureClass(const char* name)
    {
        return mono_class_from_name(m_Manager->GetAssemblyImage(2), "HalvoTests", name);
    }

    // Tells an override from an inherited method by naming the class that declares it. A null
    // method gives an empty string.
    static std::string DeclaringClass(ScriptingMethod* method)
    {
        return method != nullptr ? mono_class_get_name(mono_method_get_class(method->monoMethod)) : "";
    }

    MonoManager* m_Manager = nullptr;
    std::vector<Object*> m_Scripts;
    std::string m_SavedProjectFolder;
};
