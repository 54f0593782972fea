/*
 * Tests how a MonoScript turns its stored class, namespace and assembly names into a managed
 * class, fills its method cache and reports badly shaped messages, using a live Mono runtime and
 * an assembly of fixture classes. The fixture copies the assemblies into a per-process project
 * folder, reloads them through a MonoManager and builds the message table before a test loads its
 * first script. Log calls end up in the shared gLogged list, which a test clears before the step
 * it checks. Scripts belong to the fixture, so a test that destroys one itself first takes it off
 * the fixture's list.
 */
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

namespace
{
// The parts of a log call that the tests compare; RecordEntry drops the other arguments.
struct LoggedEntry
{
    std::string message;
    int mode;
    int instanceID;
};
// Filled while RecordEntry is installed as the log callback. SetUp empties it just before
// installing the callback, so what the assembly load logs is not counted against a test.
std::vector<LoggedEntry> gLogged;

void RecordEntry(const std::string& message, std::string&, std::string&, int, std::string&, int&, int mode,
                 int instanceID)
{
    gLogged.push_back(LoggedEntry{message, mode, instanceID});
}

// The lambda initialises a function-local static, so the folders are made on the first call only
// and later calls return the same path without touching the disk.
const std::string& ProjectFolder()
{
    static const std::string folder = []
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        const std::string path =
            AppendPathName(testing::TempDir(), FormatString("halvo-mono-script-%d", getpid()));
        CreateDirectory(path);
        CreateDirectory(AppendPathName(path, "Managed"));
        return path;
    }();
    return folder;
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed assertion
// therefore ends this copy and marks the test failed, but does not by itself stop the caller.
void CopyIntoManaged(const std::string& source, const std::string& name)
{
    std::string bytes;
    ASSERT_TRUE(ReadStringFromFile(&bytes, source)) << source;
    ASSERT_TRUE(
        WriteBytesToFile(bytes.data(), bytes.size(), AppendPathName(ProjectFolder(), "Managed/" + name)));
}

typedef std::vector<uint8_t> Bytes;

// Low byte first whatever the byte order of the host: -3 becomes FD FF FF FF.
Bytes Le32(int32_t value)
{
    // The conversion wraps modulo 2^32, so the shifts below work on an unsigned value and bring in
    // zeros instead of copies of the sign bit.
    const uint32_t v = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// A string as the engine stores it: count, bytes, padding to four.
Bytes AlignedString(const std::string& text)
{
    Bytes bytes = Le32(static_cast<int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    // The count takes four bytes, so padding the whole vector also aligns the text. "Mover" gives
    // 4 + 5 = 9 bytes and then three zeros to reach 12; an empty text stays at its four count
    // bytes.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

// Joins the parts in order and adds no padding, so each part must already have its aligned length.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// What the destroy hooks saw.
std::vector<InstanceID> gReleased;
// The answer BehaviourScript gives for whatever object it is asked about. A test sets it to choose
// which script the live behaviours appear to run.
InstanceID gBehaviourScript = 0;

InstanceID BehaviourScript(Object&)
{
    return gBehaviourScript;
}

// Only notes the id and leaves the object alive, so the test that installs this hook still has to
// destroy the behaviour itself.
void ReleaseBehaviour(Object& behaviour)
{
    gReleased.push_back(behaviour.GetInstanceID());
}

// Stands for the script behaviour class: only its class id matters to the script.
class TestScriptBehaviour : public Behaviour
{
public:
    explicit TestScriptBehaviour(MemoryLabel label) : Behaviour(label) {}
    int GetClassID() const override { return CLASS_MonoBehaviour; }
    // This and the next override do nothing, so neither call enters a behaviour in a manager or
    // takes it out of one.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// Makes CLASS_MonoBehaviour produce a TestScriptBehaviour with Behaviour as its parent class. The
// size and the producer must name the same class, or objects would be made in storage of the wrong
// size.
void RegisterTestScriptBehaviour()
{
    Object::RegisterClass(CLASS_MonoBehaviour, CLASS_Behaviour, "MonoBehaviour",
                          static_cast<int>(sizeof(TestScriptBehaviour)), &ProduceObject<TestScriptBehaviour>,
                          false);
}

// Gives each test a MonoManager with the fixture assembly loaded, and owns the scripts that are
// made through NewScript or added to m_Scripts by hand.
class MonoScriptTest : public ManagerTest
{
protected:
    // Pairs each class id the tests need with the function that registers it. CLASS_MonoBehaviour
    // gets the test's own function in place of an engine one.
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

    // The order matters: the runtime has to be started, the assemblies copied and the project
    // folder set before ReloadAssembly can load anything, and the message table has to exist
    // before a script builds its method cache.
    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
        CopyIntoManaged(AppendPathName(ScriptingTestRuntime::ManagedFolder(), "HalvoEngine.dll"),
                        "HalvoEngine.dll");
        CopyIntoManaged(ScriptingTestRuntime::FixtureAssemblyPath("HalvoTestScripts.dll"),
                        "HalvoTestScripts.dll");
        // The project folder is global state, so the old one is kept for TearDown to put back.
        m_SavedProjectFolder = GetProjectFolder();
        SetProjectFolder(ProjectFolder());
        m_Manager = MakeManager<MonoManager>(CLASS_MonoManager, ManagerTable::kMonoManager);
        ASSERT_NE(m_Manager, nullptr);
        // A name's position here is its assembly index: HalvoTestScripts.dll is 2, which
        // FixtureClass relies on. Unused.dll is listed but not copied into Managed, and the load
        // is still expected to succeed without it.
        m_Manager->SetAssemblyNames({"HalvoEngine.dll", "Unused.dll", "HalvoTestScripts.dll"});
        {
            // Lives only for the reload: its scope closes before SetLogEntryCallback runs below,
            // so the two ways of catching log output do not overlap.
            LogCapture quiet;
            ASSERT_EQ(m_Manager->ReloadAssembly(m_Manager->BuildAssemblyLoadMask()), MonoManager::kReloadSucceeded);
        }
        // A script's method cache has a slot for each message in this table, so the table must be
        // built before the first LoadScript.
        GetMessageHandler().BuildMessageTable();
        gLogged.clear();
        SetLogEntryCallback(&RecordEntry);
    }

    void TearDown() override
    {
        // Goes first, so that whatever is logged during the destruction below is not recorded.
        SetLogEntryCallback(nullptr);
        // The scripts are destroyed while the behaviour hooks are still set and before the base
        // fixture's own teardown runs.
        for (Object* script : m_Scripts)
            DestroySingleObject(script);
        m_Scripts.clear();
        SetMonoScriptBehaviourHooks(nullptr, nullptr);
        SetProjectFolder(m_SavedProjectFolder);
        ManagerTest::TearDown();
    }

    // Asks for instance id 0 and gets a script with a run-time id of its own. The fixture owns the
    // result: a test that destroys it must take it out of m_Scripts first, or TearDown would
    // destroy it a second time.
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
        // The three names have to be set before PostLoad, which looks the class up by them. Mode 0
        // is the one that builds the script; the round-trip test shows that mode 2 leaves it
        // uninitialised.
        script.SetClassIdentity(className, "HalvoTests", "HalvoTestScripts.dll");
        script.PostLoad(0);
        return script;
    }

    // Index 2 is the place of HalvoTestScripts.dll in the list given in SetUp. A name the assembly
    // does not have gives null.
    MonoClass* FixtureClass(const char* name)
    {
        return mono_class_from_name(m_Manager->GetAssemblyImage(2), "HalvoTests", name);
    }

    // Names the class that declares the method, not the class the script was loaded for, which is
    // how an inherited method is told from an override. Null gives an empty string, so a missing
    // method fails the comparison instead of crashing the test.
    static std::string DeclaringClass(ScriptingMethod* method)
    {
        return method != nullptr ? mono_class_get_name(mono_method_get_class(method->monoMethod)) : "";
    }

    MonoManager* m_Manager = nullptr;
    // Scripts that are still alive and will be destroyed in TearDown.
    std::vector<Object*> m_Scripts;
    std::string m_SavedProjectFolder;
};

TEST_F(MonoScriptTest, RegisteredAsATextAssetWithItsDefaults)
{
    const ClassRecord* record = Object::ClassIDToRecord(CLASS_MonoScript);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->className, "MonoScript");
    EXPECT_EQ(Object::GetSuperClassID(CLASS_MonoScript), CLASS_TextAsset);
    EXPECT_FALSE(record->isAbstract);

    MonoScript& script = NewScript();
    EXPECT_EQ(script.GetClassID(), CLASS_MonoScript);
    EXPECT_TRUE(script.IsScriptObject());
    EXPECT_EQ(script.GetExecutionOrder(), 0);
    EXPECT_EQ(script.GetPropertiesHash(), 0u);
    EXPECT_EQ(script.GetScriptClassName(), "");
    EXPECT_FALSE(script.IsEditorScript());
    EXPECT_EQ(script.GetClass(), nullptr);
    // Not initialised means that no search has been made yet. A search that fails gives
    // kScriptTypeClassNotFound instead.
    EXPECT_EQ(script.GetScriptType(), kScriptTypeNotInitialized);
    EXPECT_TRUE(script.GetMethodCache().empty());
}

// m_Name, then the script's own fields; the text fields are not stored for a script.
TEST_F(MonoScriptTest, PersistentFormRoundTripsWithoutTheTextFields)
{
    MonoScript& script = NewScript();
    script.SetName("Mover");
    script.SetExecutionOrder(-3);
    script.SetClassIdentity("Mover", "Game.Logic", "Assembly-CSharp.dll");
    // Set so that the byte comparison below would show the text if it were written.
    script.SetScriptText(TextAsset::ScriptString("class Mover {}", STLAllocator<char>(kMemTextAsset)));

    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(script, data));
    // The parts follow the field order checked in the type tree test: name 12 bytes, order 4, hash
    // 4, class name 12, namespace 16, assembly name 24, and four zero bytes for the unset
    // m_IsEditorScript, 76 in all.
    const Bytes expected = Concat({AlignedString("Mover"), Le32(-3), Le32(0), AlignedString("Mover"),
                                   AlignedString("Game.Logic"), AlignedString("Assembly-CSharp.dll"),
                                   Bytes{0, 0, 0, 0}});
    EXPECT_EQ(Bytes(data.begin(), data.end()), expected);

    MonoScript& back = NewScript();
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    EXPECT_STREQ(back.GetName(), "Mover");
    EXPECT_EQ(back.GetExecutionOrder(), -3);
    EXPECT_EQ(back.GetScriptClassName(), "Mover");
    EXPECT_EQ(back.GetNameSpace(), "Game.Logic");
    EXPECT_EQ(back.GetAssemblyName(), "Assembly-CSharp.dll");
    EXPECT_TRUE(back.GetScript().empty());

    // A script is not rebuilt by reading alone; the post-load does it unless told not to.
    EXPECT_EQ(back.GetScriptType(), kScriptTypeNotInitialized);
    back.PostLoad(2);
    EXPECT_EQ(back.GetScriptType(), kScriptTypeNotInitialized);
    // Now the search runs and fails, because Assembly-CSharp.dll is not among the manager's
    // assemblies.
    back.PostLoad(0);
    EXPECT_EQ(back.GetScriptType(), kScriptTypeClassNotFound);
}

TEST_F(MonoScriptTest, TypeTreeNamesTheRootAndTheFields)
{
    MonoScript& script = NewScript();
    TypeTree tree;
    GenerateTypeTree(script, tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "MonoScript");
    // In the order they are stored, since a reader that works from the tree depends on the
    // sequence as well as on the names.
    const char* const fields[] = {"m_Name",      "m_ExecutionOrder", "m_PropertiesHash", "m_ClassName",
                                  "m_Namespace", "m_AssemblyName",   "m_IsEditorScript"};
    // An assertion and not an expectation, because the loop below indexes fields once per child
    // and an eighth child would read past its end.
    ASSERT_EQ(tree.m_Children.size(), 7u);
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
        EXPECT_EQ(child.m_Name, fields[i++]);
    const TypeTree* order = tree.FindChildByPath("m_ExecutionOrder");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->m_ByteSize, 4);
    // A string is described as an array with the element type below it, so the path passes through
    // Array to reach the character node.
    const TypeTree* data = tree.FindChildByPath("m_ClassName.Array.data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_Type, "char");
}

struct ScriptTypeCase
{
    const char* className;
    int scriptType;
    // Whether the class is usable for a script: its method cache gets filled and SetScriptClass
    // returns true.
    bool installed;
};

TEST_F(MonoScriptTest, ScriptTypeFollowsTheClass)
{
    const ScriptTypeCase cases[] = {
        {"PlainStart", kScriptTypeMonoBehaviourDerived, true},
        {"DataAsset", kScriptTypeScriptableObjectDerived, true},
        {"PlainClass", kScriptTypeClassNotDerived, false},
        {"AbstractScript", kScriptTypeClassIsAbstract, false},
        {"NoSuchClass", kScriptTypeClassNotFound, false},
    };
    for (const ScriptTypeCase& c : cases)
    {
        SCOPED_TRACE(c.className);
        MonoScript& script = LoadScript(c.className);
        EXPECT_EQ(script.GetScriptType(), c.scriptType);
        EXPECT_EQ(script.GetMethodCache().empty(), !c.installed);
        // Setting the class the script already has must give the same verdict as the load did,
        // also for the name that was not found.
        EXPECT_EQ(script.SetScriptClass(script.GetClass()), c.installed);
        if (c.installed)
        {
            // The size does not depend on the class: the fixed messages come first, then one slot
            // per entry of the message table, and a message the class lacks keeps a null slot.
            EXPECT_EQ(script.GetMethodCache().size(),
                      static_cast<size_t>(kScriptMessageCount + GetMessageHandler().GetMessageCount()));
        }
        // None of these classes offers an Update, so the lookup gives null both with a filled
        // cache and without one.
        EXPECT_EQ(script.FindMethodByName("Update") != nullptr, false);
    }
    // A class that cannot be used is reported through the script type alone and logs nothing.
    EXPECT_TRUE(gLogged.empty());
}

struct FixedMessageCase
{
    const char* className;
    // Cache slots that must hold a method after the load.
    std::vector<int> filled;
    // Slots that must be null, either because the class has no such method or because its shape
    // was refused.
    std::vector<int> empty;
    // The one script error expected, "" for none.
    std::string error;
};

TEST_F(MonoScriptTest, FixedMessagesAreCheckedForTheirShape)
{
    // A coroutine start fills only the coroutine slot, while a plain start fills both start slots;
    // a coroutine main likewise leaves kScriptMain empty. Where Update is refused, the class's
    // other methods keep their slots, as kScriptLateUpdate shows in the first case.
    const FixedMessageCase cases[] = {
        {"UpdateWithParameter",
         {kScriptLateUpdate},
         {kScriptUpdate},
         "Script error: Update() can not take parameters."},
        {"CoroutineStart", {kScriptCoroutineStart}, {kScriptStart}, ""},
        {"PlainStart", {kScriptStart, kScriptCoroutineStart}, {kScriptUpdate}, ""},
        {"CoroutineUpdate",
         {kScriptCoroutineMain},
         {kScriptUpdate, kScriptMain},
         "Script error: Update() can not be a coroutine."},
        {"RenderImageOneParameter",
         {},
         {kScriptRenderImageFilter},
         "Script error: OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be "
         "ignored."},
        {"RenderImageWrongType",
         {},
         {kScriptRenderImageFilter},
         "Script error: OnRenderImage.\nThe function parameters have to be of type: RenderTexture and "
         "RenderTexture.\nThe function will be ignored."},
        {"RenderImageTwoTextures", {kScriptRenderImageFilter}, {}, ""},
        {"DataAsset", {kScriptOnEnable}, {kScriptAwake}, ""},
    };
    for (const FixedMessageCase& c : cases)
    {
        SCOPED_TRACE(c.className);
        // Each case counts its own errors, so the former case's entry must not remain.
        gLogged.clear();
        MonoScript& script = LoadScript(c.className);
        for (int index : c.filled)
            EXPECT_NE(script.GetMethod(index), nullptr) << GetScriptMessageName(index) << " " << index;
        for (int index : c.empty)
            EXPECT_EQ(script.GetMethod(index), nullptr) << GetScriptMessageName(index) << " " << index;
        if (c.error.empty())
        {
            // The streamed front() is evaluated only when the expectation fails, which is when the
            // list has an entry to show.
            EXPECT_TRUE(gLogged.empty()) << gLogged.front().message;
            continue;
        }
        // Guards the accesses to the first entry below, and also demands that one bad method is
        // reported just once per load.
        ASSERT_EQ(gLogged.size(), 1u);
        EXPECT_EQ(gLogged[0].message, c.error);
        EXPECT_EQ(gLogged[0].mode, kScriptErrorLogMode);
        EXPECT_EQ(gLogged[0].instanceID, script.GetInstanceID());
    }
}

TEST_F(MonoScriptTest, AnIntermediateScriptClassLendsItsMessages)
{
    MonoScript& script = LoadScript("IntermediateDerived");
    // The derived class has no Update of its own, so the slot holds the method of its base.
    EXPECT_EQ(DeclaringClass(script.GetMethod(kScriptUpdate)), "IntermediateBase");
    // The class's own declaration hides its base's.
    EXPECT_EQ(DeclaringClass(script.GetMethod(kScriptAwake)), "IntermediateDerived");
    // The search by name and the cached slot must agree on which declaration wins.
    EXPECT_EQ(DeclaringClass(script.FindMethodByName("Awake")), "IntermediateDerived");
    // Methods of the engine's own bases are in the map too.
    EXPECT_NE(script.FindMethodByName("GetInstanceID"), nullptr);
    EXPECT_EQ(script.FindMethodByName("NoSuchMethod"), nullptr);
    // A null name is answered like an unknown one.
    EXPECT_EQ(script.FindMethodByName(nullptr), nullptr);
    EXPECT_TRUE(gLogged.empty());
}

struct EngineMessageCase
{
    const char* className;
    const char* messageName;
    // Whether the method gets its slot in the cache.
    bool accepted;
    // The script error expected, "" for none.
    std::string error;
};

TEST_F(MonoScriptTest, EngineMessagesAreCheckedAgainstTheirData)
{
    // The expected texts cover three separate refusals: a parameter of the wrong type, more than
    // one parameter, and any parameter at all for a message that carries no data.
    const EngineMessageCase cases[] = {
        {"TriggerOnBox", "OnTriggerEnter", false,
         "Script error: OnTriggerEnter\nThis message parameter has to be of type: Collider\nThe message will be "
         "ignored."},
        {"TriggerOnComponent", "OnTriggerEnter", true, ""},
        {"TriggerOnComponent", "OnTriggerExit", true, ""},
        {"TriggerOnComponent", "OnTriggerStay", true, ""},
        {"CollisionShapes", "OnCollisionEnter", true, ""},
        {"CollisionShapes", "OnCollisionExit", false,
         "Script error: OnCollisionExit\nThis message parameter has to be of type: Collision\nThe message will "
         "be ignored."},
        {"CollisionShapes", "OnCollisionStay", true, ""},
        {"PauseWithBool", "OnApplicationPause", true, ""},
        {"PauseWithInt", "OnApplicationPause", false,
         "Script error: OnApplicationPause\nThis message parameter has to be of type: \nThe message will be "
         "ignored."},
        {"TwoParameterMessage", "OnTriggerEnter", false,
         "Script error: OnTriggerEnter\nThe message must have 0 or 1 parameters.\nThe message will be ignored."},
        {"VisibleWithParameter", "OnBecameVisible", false,
         "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be "
         "ignored."},
    };
    for (const EngineMessageCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + "." + c.messageName);
        gLogged.clear();
        MonoScript& script = LoadScript(c.className);
        const int index = GetMessageHandler().MessageNameToIndex(c.messageName);
        // An index of -1 would make the sum below point at the last fixed slot, and the check
        // would look at an unrelated method.
        ASSERT_NE(index, -1);
        // The table's index starts at 0, while in the cache these messages come after the fixed
        // ones, hence the offset.
        EXPECT_EQ(script.GetMethod(kScriptMessageCount + index) != nullptr, c.accepted);
        // A refused method loses only its cache slot and can still be found by name.
        EXPECT_NE(script.FindMethodByName(c.messageName), nullptr);
        bool found = c.error.empty();
        // Loading checks the class's other messages too, so entries about those are passed over.
        // An entry that names this case's message but differs from the expected error is a
        // failure, also where no error is expected.
        for (const LoggedEntry& entry : gLogged)
        {
            if (entry.message == c.error)
            {
                found = true;
                EXPECT_EQ(entry.mode, kScriptErrorLogMode);
                EXPECT_EQ(entry.instanceID, script.GetInstanceID());
            }
            else if (entry.message.find(c.messageName) != std::string::npos)
                ADD_FAILURE() << entry.message;
        }
        EXPECT_TRUE(found) << c.error;
    }
}

TEST_F(MonoScriptTest, ScriptsAreFoundByClassAndByClassName)
{
    MonoScriptCache& cache = m_Manager->GetScripts();
    MonoScript& first = LoadScript("PlainStart");
    MonoScript& second = LoadScript("CoroutineStart");
    // A second script of the same class as first. It is made later and so gets the lower id.
    MonoScript& twin = LoadScript("PlainStart");
    cache.Register(twin.GetInstanceID());
    cache.Register(second.GetInstanceID());
    cache.Register(first.GetInstanceID());

    // In id order: the script of the lower id wins (run-time ids count down).
    ASSERT_LT(twin.GetInstanceID(), first.GetInstanceID());
    EXPECT_EQ(cache.FindByClass(FixtureClass("PlainStart")), &twin);
    EXPECT_EQ(cache.FindByClassName("CoroutineStart"), &second);
    EXPECT_EQ(cache.FindByClass(FixtureClass("PlainClass")), nullptr);
    EXPECT_EQ(cache.FindByClass(nullptr), nullptr);
    EXPECT_EQ(cache.FindByClassName("Missing"), nullptr);

    // An id whose script is gone is dropped while searching.
    const InstanceID gone = twin.GetInstanceID();
    // twin was the last script made, so it is the last on the fixture's list and has to leave it
    // before it is destroyed here.
    m_Scripts.pop_back();
    DestroySingleObject(&twin);
    // The search meets the dead id first, drops it and goes on to the other script of the same
    // class.
    EXPECT_EQ(cache.FindByClassName("PlainStart"), &first);
    EXPECT_EQ(cache.size(), 2u);
    for (InstanceID id : cache)
        EXPECT_NE(id, gone);
}

TEST_F(MonoScriptTest, AScriptMadeForAClassIsRegisteredAndBuilt)
{
    EXPECT_EQ(CreateMonoScriptForClass(nullptr), nullptr);
    MonoScript* script = CreateMonoScriptForClass(FixtureClass("CoroutineStart"));
    ASSERT_NE(script, nullptr);
    // Not made through NewScript, so it is handed to the fixture by hand to be destroyed in
    // TearDown.
    m_Scripts.push_back(script);
    EXPECT_EQ(script->GetScriptClassName(), "CoroutineStart");
    EXPECT_EQ(script->GetNameSpace(), "HalvoTests");
    // Taken from the loaded class, so it lacks the ".dll" that LoadScript passes. The rebuild
    // below has to resolve this form of the name as well.
    EXPECT_EQ(script->GetAssemblyName(), "HalvoTestScripts");
    EXPECT_EQ(script->GetPropertiesHash(), 0u);
    EXPECT_FALSE(script->IsEditorScript());
    EXPECT_EQ(script->GetClass(), FixtureClass("CoroutineStart"));
    EXPECT_NE(script->GetMethod(kScriptCoroutineStart), nullptr);
    EXPECT_EQ(m_Manager->GetScripts().FindByClass(FixtureClass("CoroutineStart")), script);

    // Rebuilding from the stored names finds the same class again.
    script->Rebuild();
    EXPECT_EQ(script->GetClass(), FixtureClass("CoroutineStart"));
}

TEST_F(MonoScriptTest, DestroyingAScriptReleasesTheBehavioursThatRunIt)
{
    // The first hook tells which script a behaviour runs, the second is called for the behaviours
    // whose answer matches the script being destroyed.
    SetMonoScriptBehaviourHooks(&BehaviourScript, &ReleaseBehaviour);
    // Both scripts are of the same class, so behaviours can only be told apart by script id and
    // not by class.
    MonoScript& kept = LoadScript("PlainStart");
    MonoScript& script = LoadScript("PlainStart");
    Object* behaviour = Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister);
    ASSERT_NE(behaviour, nullptr);
    gReleased.clear();

    // Behaviours of another script are left alone.
    gBehaviourScript = script.GetInstanceID();
    // kept was loaded first and therefore stands at the front of the list.
    m_Scripts.erase(m_Scripts.begin());
    DestroySingleObject(&kept);
    EXPECT_TRUE(gReleased.empty());

    m_Scripts.pop_back();
    DestroySingleObject(&script);
    EXPECT_EQ(gReleased, std::vector<InstanceID>{behaviour->GetInstanceID()});
    DestroySingleObject(behaviour);
}

TEST_F(MonoScriptTest, EngineClassIDsOfManagedClasses)
{
    MonoImage* engine = m_Manager->GetEngineImage();
    // An engine class maps to its own id. A script class maps to CLASS_MonoBehaviour, whether it
    // derives from a behaviour or from a scriptable object, and a plain class or null gives -1.
    struct Case
    {
        MonoClass* klass;
        int classID;
    } cases[] = {
        {mono_class_from_name(engine, "HalvoEngine", "BoxCollider"), CLASS_BoxCollider},
        {mono_class_from_name(engine, "HalvoEngine", "Component"), CLASS_Component},
        {FixtureClass("PlainStart"), CLASS_MonoBehaviour},
        {FixtureClass("DataAsset"), CLASS_MonoBehaviour},
        {FixtureClass("PlainClass"), -1},
        {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptingClassToClassID(c.klass), c.classID) << (c.klass ? mono_class_get_name(c.klass) : "null");
}
} // namespace
