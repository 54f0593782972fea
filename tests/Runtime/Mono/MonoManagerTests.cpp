/*
 * Runs real assembly reloads against files in a shared project folder and checks what the manager
 * then knows about classes, methods and wrappers. The fixture starts the Mono runtime, copies good
 * assemblies into the Managed folder, points the project folder there and makes a manager. A case
 * names its assemblies, reloads, and compares images, console text and logged errors with what it
 * expects. Class, method and id lookups answer from the loaded images, so a reload has to come
 * before any that should find something. The loops over several damaged or missing files make a
 * new manager per round and repoint the fixture's pointer, because the helpers work through it.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"
#include "tools/SampleData/SampleDataWriter.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"

namespace
{
// Every logged entry with its mode and context, beside what LogCapture sees.
struct LoggedEntry
{
    std::string message;
    int mode;
    int instanceID;
};
// Shared by the whole file: RecordEntry appends to it while SetUp's callback is installed. SetUp
// empties it, and a case that checks entries round by round has to empty it again itself, or
// entries of earlier rounds are counted too.
std::vector<LoggedEntry> gLogged;

// The signature is fixed by SetLogEntryCallback. The unnamed reference parameters could be written
// through, but this callback leaves them alone and only copies the text, the mode and the context
// id, so the entry is logged as it came.
void RecordEntry(const std::string& message, std::string&, std::string&, int, std::string&, int&, int mode,
                 int instanceID)
{
    gLogged.push_back(LoggedEntry{message, mode, instanceID});
}

// The suite's cases load the engine and fixture assemblies (and damaged files) from the shared project
// folder's Managed folder.
using ScriptingTestRuntime::CopyIntoManaged;
using ScriptingTestRuntime::ProjectFolder;

// The bytes go out by pointer and length, so zero bytes inside an image survive. A failed
// ASSERT_TRUE returns from this helper only: the case is marked failed, but its caller carries on
// with the next statement.
void WriteIntoManaged(const std::string& name, const std::string& bytes)
{
    ASSERT_TRUE(
        WriteBytesToFile(bytes.data(), bytes.size(), AppendPathName(ProjectFolder(), "Managed/" + name)));
}

// "- Completed reload, in %6.3f seconds\n".
bool IsCompletedLine(const std::string& line)
{
    const std::string head = "- Completed reload, in ";
    const std::string tail = " seconds\n";
    // The length test has to come first: it keeps the subtraction in the tail comparison from
    // wrapping below zero. The head has 23 characters, the number at least 6 and the tail 9, so
    // anything under 38 is turned down before the tail is looked at.
    if (line.size() < head.size() + 6 + tail.size() || line.compare(0, head.size(), head) != 0 ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string number = line.substr(head.size(), line.size() - head.size() - tail.size());
    float seconds = -1.0f;
    char rest = 0;
    // For " 0.123" the size is 6 and index 6 - 4 = 2 holds the point, which proves three decimals.
    // The extra %c makes sscanf return 2 if anything follows the number, so a result of 1 means
    // the whole text was a number. The leading blanks of the padded width are skipped by %f.
    return number.size() >= 6 && number[number.size() - 4] == '.' &&
           std::sscanf(number.c_str(), "%f%c", &seconds, &rest) == 1 && seconds >= 0.0f;
}

// The assembly lines the reload printed, without the log's own printing of its errors.
std::string LoadingLines(const std::string& console)
{
    std::string lines;
    size_t start = 0;
    while (start < console.size())
    {
        size_t end = console.find('\n', start);
        // The end moves past the newline so that each kept line still carries it, as the expected
        // texts do. A last line without a newline ends at the end of the text, so start always
        // advances and the loop finishes.
        end = end == std::string::npos ? console.size() : end + 1;
        const std::string line = console.substr(start, end - start);
        // Both kinds of line begin with "Loading ": the progress line "Loading <path> into ..." is
        // kept, while the echo of the logged error, "Loading script assembly ...", is dropped. The
        // errors are checked separately through gLogged.
        if ((line.compare(0, 8, "Loading ") == 0 && line.compare(0, 23, "Loading script assembly") != 0) ||
            line.compare(0, 14, "Failed loading") == 0)
            lines += line;
        start = end;
    }
    return lines;
}

// Fixture for the reload cases. m_Manager is the manager that Reload, EngineClass and FixtureClass
// work through, so a case that makes another one must store it there before it uses these helpers
// on it.
class MonoManagerTest : public ManagerTest
{
protected:
    // Registers the engine classes the cases refer to by id, with their bases. LODGroup belongs to
    // the list because it has no managed class of its own, which the hierarchy case needs to see
    // the fallback to an ancestor.
    MonoManagerTest()
        : ManagerTest({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                       {CLASS_GameObject, &RegisterClass_GameObject},
                       {CLASS_Component, &RegisterClass_Component},
                       {CLASS_Behaviour, &RegisterClass_Behaviour},
                       {CLASS_Transform, &RegisterClass_Transform},
                       {CLASS_Camera, &RegisterClass_Camera},
                       {CLASS_MeshFilter, &RegisterClass_MeshFilter},
                       {CLASS_LODGroup, &RegisterClass_LODGroup},
                       {CLASS_MonoManager, &RegisterClass_MonoManager}})
    {
    }

    // The order matters. The runtime starts before anything asks for managed classes, and the old
    // project folder is saved before it is replaced. The log callback goes in last, after gLogged
    // is emptied, so what is logged while the manager is made does not show up in a case's
    // entries. The two good assemblies are copied again for each case.
    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
        CopyIntoManaged(AppendPathName(ScriptingTestRuntime::ManagedFolder(), "HalvoEngine.dll"),
                        "HalvoEngine.dll");
        CopyIntoManaged(ScriptingTestRuntime::FixtureAssemblyPath("HalvoTestScripts.dll"),
                        "HalvoTestScripts.dll");
        m_SavedProjectFolder = GetProjectFolder();
        SetProjectFolder(ProjectFolder());
        m_Manager = MakeManager<MonoManager>(CLASS_MonoManager, ManagerTable::kMonoManager);
        ASSERT_NE(m_Manager, nullptr);
        gLogged.clear();
        SetLogEntryCallback(&RecordEntry);
    }

    // Takes the callback out first so that nothing logged during the rest of the teardown is
    // recorded. The saved folder is put back whatever the case left there, including the case that
    // sets an empty one.
    void TearDown() override
    {
        SetLogEntryCallback(nullptr);
        SetProjectFolder(m_SavedProjectFolder);
        ManagerTest::TearDown();
    }

    // Names the assemblies and loads those whose files exist, as loading the manager does.
    int Reload(const std::vector<std::string>& names)
    {
        m_Manager->SetAssemblyNames(names);
        return m_Manager->ReloadAssembly(m_Manager->BuildAssemblyLoadMask());
    }

    // The position in the list has a meaning: 0 is the engine, 1 is the slot a reload passes over,
    // and scripts start at 2. "Unused.dll" only fills slot 1, so the fixture assembly lands at
    // index 2, where FixtureClass looks for it.
    int LoadEngineAndFixture() { return Reload({"HalvoEngine.dll", "Unused.dll", "HalvoTestScripts.dll"}); }

    MonoClass* EngineClass(const char* name)
    {
        return mono_class_from_name(m_Manager->GetEngineImage(), "HalvoEngine", name);
    }

    // Depends on the fixture assembly having been loaded at index 2, as LoadEngineAndFixture does.
    // After a reload with other names the same index holds another image or none.
    MonoClass* FixtureClass(const char* name)
    {
        return mono_class_from_name(m_Manager->GetAssemblyImage(2), "HalvoTests", name);
    }

    std::string AbsoluteManaged(const std::string& name) const
    {
        return AppendPathName(ProjectFolder(), "Managed/" + name);
    }

    MonoManager* m_Manager = nullptr;
    std::string m_SavedProjectFolder;
};

// Also pins the state before the first reload: no images and an empty class table, which is what
// the later cases start from.
TEST_F(MonoManagerTest, RegisteredAsAGlobalManagerInSlotFive)
{
    ExpectRegisteredManager(*m_Manager, CLASS_MonoManager, "MonoManager", CLASS_GlobalGameManager);
    EXPECT_EQ(GetMonoManagerPtr(), m_Manager);
    EXPECT_EQ(m_Manager->GetAssemblyImageCount(), 0u);
    EXPECT_EQ(m_Manager->GetCommonClasses().monoBehaviour, nullptr);
}

// Index 1 is never loaded, even when its file exists; the others are announced and loaded.
TEST_F(MonoManagerTest, ReloadLoadsTheEngineAndScriptAssemblies)
{
    // The content is no image, so an attempt to load it would end in kReloadAssemblyFailed and a
    // "Failed loading" line. Success and the exact console text below therefore show that the file
    // was passed over.
    WriteIntoManaged("Unused.dll", "not read");
    LogCapture capture;
    EXPECT_EQ(LoadEngineAndFixture(), MonoManager::kReloadSucceeded);
    const std::string console = capture.Console();
    const std::string loading = "Begin MonoManager ReloadAssembly\n"
                                "Loading " +
                                AbsoluteManaged("HalvoEngine.dll") +
                                " into Halvo Child Domain\n"
                                "Loading " +
                                AbsoluteManaged("HalvoTestScripts.dll") + " into Halvo Child Domain\n";
    ASSERT_EQ(console.compare(0, loading.size(), loading), 0) << console;
    // Everything after the expected loading lines must be the completed line alone. Any further
    // output between them would end up in the number part and make the check fail.
    EXPECT_TRUE(IsCompletedLine(console.substr(loading.size()))) << console;
    EXPECT_TRUE(capture.Entries().empty());

    ASSERT_EQ(m_Manager->GetAssemblyImageCount(), 3u);
    EXPECT_NE(m_Manager->GetAssemblyImage(0), nullptr);
    // The skipped slot stays in the image list as a null entry instead of being closed up. That
    // keeps an image's index equal to its name's index, which is why the fixture assembly is found
    // at 2 and not at 1.
    EXPECT_EQ(m_Manager->GetAssemblyImage(1), nullptr);
    EXPECT_NE(m_Manager->GetAssemblyImage(2), nullptr);
    EXPECT_EQ(m_Manager->GetAssemblyIndexFromImage(m_Manager->GetAssemblyImage(2)), 2);
    EXPECT_EQ(m_Manager->GetAssemblyIndexFromImage(mono_get_corlib()), -1);
    EXPECT_EQ(m_Manager->GetAssemblyIndexFromAssemblyName("HalvoTestScripts.dll"), 2);
    EXPECT_EQ(m_Manager->GetAssemblyIndexFromAssemblyName("Missing.dll"), -1);
    EXPECT_EQ(m_Manager->GetAssemblyPath(2), "Managed/HalvoTestScripts.dll");
}

// One reload and what it should leave behind. The console and error texts are compared whole, so a
// changed word in either message has to be changed here too.
struct FailedReloadCase
{
    const char* label;
    std::vector<std::string> names;
    int result;
    // The console lines between "Begin ..." and the end, "" for none.
    std::string console;
    // The logged error with the manager's id as context, "" for none.
    std::string error;
};

TEST_F(MonoManagerTest, ReloadResultsForMissingAndBrokenAssemblies)
{
    WriteIntoManaged("Corrupt.dll", "MZ this is no image");
    // Reload loads only files that exist. An absent script is therefore not attempted and the
    // reload still succeeds, while a script that exists but cannot be read makes it fail. An
    // absent engine assembly is a failure in any case, and with no names at all it is one without
    // a logged error.
    const FailedReloadCase cases[] = {
        {"no names", {}, MonoManager::kReloadEngineAssemblyMissing, "", ""},
        {"engine file missing",
         {"Missing.dll"},
         MonoManager::kReloadEngineAssemblyMissing,
         "",
         "Loading script assembly \"Managed/Missing.dll\" failed!"},
        {"script file absent",
         {"HalvoEngine.dll", "Unused.dll", "Absent.dll"},
         MonoManager::kReloadSucceeded,
         "Loading " + AbsoluteManaged("HalvoEngine.dll") + " into Halvo Child Domain\n",
         ""},
        {"corrupt script",
         {"HalvoEngine.dll", "Unused.dll", "Corrupt.dll"},
         MonoManager::kReloadAssemblyFailed,
         "Loading " + AbsoluteManaged("HalvoEngine.dll") +
             " into Halvo Child Domain\n"
             "Failed loading assembly Managed/Corrupt.dll\n",
         "Loading script assembly \"Managed/Corrupt.dll\" failed!"},
    };
    for (const FailedReloadCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each case gets a manager with no images loaded, so nothing from the case before can
        // satisfy its checks. m_Manager has to follow, since Reload works on it.
        MonoManager* manager = MakeManager<MonoManager>(CLASS_MonoManager, ManagerTable::kMonoManager);
        ASSERT_NE(manager, nullptr);
        m_Manager = manager;
        gLogged.clear();
        LogCapture capture;
        EXPECT_EQ(Reload(c.names), c.result);

        const std::string console = capture.Console();
        EXPECT_EQ(console.compare(0, 33, "Begin MonoManager ReloadAssembly\n"), 0) << console;
        // Compares two conditions: the completed line is missing exactly when the engine assembly
        // could not be loaded. A corrupt script still gets that line, although the result is a
        // failure.
        EXPECT_EQ(console.find("- Completed reload") == std::string::npos,
                  c.result == MonoManager::kReloadEngineAssemblyMissing)
            << console;
        EXPECT_EQ(LoadingLines(console), c.console);

        std::vector<LoggedEntry> errors;
        // Other messages may be logged during a reload; only the load errors are counted, so that
        // exactly one, or none, can be required.
        for (const LoggedEntry& entry : gLogged)
            if (entry.message.find("Loading script assembly") != std::string::npos)
                errors.push_back(entry);
        if (c.error.empty())
        {
            EXPECT_TRUE(errors.empty());
        }
        else
        {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].message, c.error);
            EXPECT_EQ(errors[0].mode, 68);
            EXPECT_EQ(errors[0].instanceID, manager->GetInstanceID());
        }
        EXPECT_EQ(capture.CountMessages("Unable to find"), 0u);
        // Without the engine assembly there is nothing to map ids to, so the tables must be empty
        // and a wrapper request must answer null.
        if (c.result == MonoManager::kReloadEngineAssemblyMissing)
        {
            EXPECT_EQ(manager->GetClassIDTableSize(), 0u);
            EXPECT_EQ(manager->GetClassToClassIDPairCount(), 0u);
            EXPECT_EQ(manager->GetEngineImage(), nullptr);
            EXPECT_EQ(CreateWrapperForClassID(CLASS_Camera), nullptr);
        }
    }
}

// A table of damaged engine files: each is refused as an image, never a crash.
TEST_F(MonoManagerTest, DamagedAssemblyFilesAreRefused)
{
    std::string engine;
    ASSERT_TRUE(ReadStringFromFile(&engine, AbsoluteManaged("HalvoEngine.dll")));
    std::string elf;
    // On Linux this path is the running test program itself: a well-formed executable, but in the
    // ELF format and not the PE format a managed assembly uses. At most the first 64 KiB are kept.
    ASSERT_TRUE(ReadStringFromFile(&elf, "/proc/self/exe"));
    elf.resize(std::min<size_t>(elf.size(), 64 * 1024));
    std::string flipped = engine;
    // The CLI metadata root follows the section headers; flip bytes through the header area and the
    // start of the metadata so the loader meets them whatever the exact offsets are.
    for (size_t i = 0x80; i < std::min<size_t>(flipped.size(), 0x400); i += 7)
        flipped[i] = static_cast<char>(~flipped[i]);
    // Bytes of the metadata tables themselves, past the metadata root ("BSJB") and its stream headers.
    std::string tables = engine;
    // "BSJB" is the signature that opens the CLI metadata root, so the offsets below are counted
    // from it and hold wherever the compiler put the metadata. The loop starts 0x60 bytes further
    // on, and XOR with a value other than zero changes every byte it touches.
    const size_t root = tables.find("BSJB");
    ASSERT_NE(root, std::string::npos);
    for (size_t i = root + 0x60; i < std::min<size_t>(tables.size(), root + 0x800); i += 13)
        tables[i] = static_cast<char>(tables[i] ^ 0x5A);
    std::string streamSizes = engine;
    // Sets the top byte of each little-endian 32-bit word in the range that holds the stream
    // headers. A size of 0x00000ABC, for example, becomes 0x7F000ABC, far beyond the end of the
    // file, so the loader has to check sizes and offsets before it follows them.
    for (size_t i = root + 0x20; i < std::min<size_t>(streamSizes.size(), root + 0x60); i += 4)
        streamSizes[i + 3] = static_cast<char>(0x7F);
    struct Damaged
    {
        const char* name;
        std::string bytes;
    };
    const Damaged cases[] = {
        {"Empty.dll", ""},
        {"Truncated.dll", engine.substr(0, engine.size() / 3)},
        {"Header.dll", engine.substr(0, 200)},
        {"Flipped.dll", flipped},
        {"Tables.dll", tables},
        {"StreamSizes.dll", streamSizes},
        {"Elf.dll", elf},
        {"Text.dll", "namespace HalvoEngine { public class Object {} }\n"},
    };
    for (const Damaged& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteIntoManaged(c.name, c.bytes);
        MonoManager* manager = MakeManager<MonoManager>(CLASS_MonoManager, ManagerTable::kMonoManager);
        ASSERT_NE(manager, nullptr);
        m_Manager = manager;
        LogCapture capture;
        // The damaged file takes index 2, the first slot for scripts, behind a good engine
        // assembly. The failure must stay with that slot: its image is null while the engine's
        // image is still there.
        EXPECT_EQ(Reload({"HalvoEngine.dll", "Unused.dll", c.name}), MonoManager::kReloadAssemblyFailed);
        EXPECT_NE(capture.Console().find(FormatString("Failed loading assembly Managed/%s\n", c.name)),
                  std::string::npos)
            << capture.Console();
        EXPECT_TRUE(
            capture.HasMessage(FormatString("Loading script assembly \"Managed/%s\" failed!", c.name)));
        EXPECT_EQ(manager->GetAssemblyImage(2), nullptr);
        EXPECT_NE(manager->GetEngineImage(), nullptr);
    }
}
} // namespace

namespace
{
// An engine class without a managed class of its own name is served by its nearest ancestor's managed
// class, and only a class of its own name maps back to the id.
TEST_F(MonoManagerTest, ClassIDTablesFollowTheEngineHierarchy)
{
    ASSERT_EQ(LoadEngineAndFixture(), MonoManager::kReloadSucceeded);
    struct Case
    {
        int classID;
        const char* managedName;
        bool mapsBack;
    };
    // managedName is the class expected to serve the id. mapsBack is true only where the managed
    // class has the engine class's own name.
    const Case cases[] = {
        {CLASS_GameObject, "GameObject", true},
        {CLASS_Component, "Component", true},
        {CLASS_Behaviour, "Behaviour", true},
        {CLASS_Camera, "Camera", true},
        {CLASS_Transform, "Transform", true},
        {CLASS_MeshFilter, "MeshFilter", true},
        // No managed class of its own: served by the nearest managed base.
        {CLASS_LODGroup, "Component", false},
        {CLASS_EditorExtension, "Object", false},
        {CLASS_GlobalGameManager, "Object", false},
        {CLASS_MonoManager, "Object", false},
        {CLASS_Object, "Object", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        MonoClass* expected = EngineClass(c.managedName);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(m_Manager->ClassIDToScriptingClass(c.classID), expected);
        // Several ids can share one managed class: LODGroup and Component both give "Component",
        // but the way back has a single answer, the id of Component. The reverse lookup is
        // therefore checked only for rows that own their name.
        if (c.mapsBack)
        {
            EXPECT_EQ(m_Manager->ClassToClassID(expected), c.classID);
        }
        EXPECT_NE(m_Manager->GetVTableForClassID(c.classID), nullptr);
    }
    // Ids below and above the table must give null, not a read outside it. The way back answers -1
    // both for a class that wraps no engine class and for null.
    EXPECT_EQ(m_Manager->ClassIDToScriptingClass(-1), nullptr);
    EXPECT_EQ(m_Manager->ClassIDToScriptingClass(100000), nullptr);
    EXPECT_EQ(m_Manager->ClassToClassID(FixtureClass("NotAWrapper")), -1);
    EXPECT_EQ(m_Manager->ClassToClassID(nullptr), -1);

    // Wrappers are made without their constructor, of the class that serves the id.
    MonoObject* wrapper = CreateWrapperForClassID(CLASS_LODGroup);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(mono_object_get_class(wrapper), EngineClass("Component"));
    EXPECT_EQ(CreateWrapperForClassID(100000), nullptr);
}

// One lookup and the method it should find. When declaredBy is null the lookup should miss, and
// parameterCount is then not looked at.
struct MethodCase
{
    const char* className;
    const char* method;
    int flags;
    // The class that declares the method found, null for none.
    const char* declaredBy;
    int parameterCount;
};

TEST_F(MonoManagerTest, MethodLookupsHonourTheSearchFlags)
{
    ASSERT_EQ(LoadEngineAndFixture(), MonoManager::kReloadSucceeded);
    ScriptingMethodRegistry& registry = m_Manager->GetScriptingMethodRegistry();
    // "Shared" exists twice: LookupDerived declares it with one parameter and LookupBase with
    // none. Asking for a method without arguments must therefore pass over the nearer one and go
    // on to the base. "BaseOnly" is an instance method, so it is missed when only static ones are
    // wanted, and also when base types are not searched.
    const MethodCase cases[] = {
        {"LookupDerived", "Own", kScriptingMethodAny, "LookupDerived", 0},
        {"LookupDerived", "BaseOnly", kScriptingMethodAny, "LookupBase", 0},
        {"LookupDerived", "BaseOnly", kScriptingMethodDontSearchBaseTypes, nullptr, 0},
        {"LookupDerived", "BaseOnly", kScriptingMethodStaticOnly, nullptr, 0},
        {"LookupDerived", "Shared", kScriptingMethodAny, "LookupDerived", 1},
        {"LookupDerived", "Shared", kScriptingMethodWithoutArguments, "LookupBase", 0},
        {"LookupBase", "WithArgument", kScriptingMethodWithoutArguments, nullptr, 0},
        {"LookupBase", "WithArgument", kScriptingMethodInstanceOnly, "LookupBase", 1},
        // A miss for instance methods says nothing of static ones.
        {"LookupBase", "Shared", kScriptingMethodInstanceOnly, nullptr, 0},
        {"LookupBase", "Shared", kScriptingMethodAny, "LookupBase", 0},
        {"LookupBase", "Shared", kScriptingMethodStaticOnly, "LookupBase", 0},
        {"LookupBase", "Missing", kScriptingMethodAny, nullptr, 0},
        {"NoSuchClass", "Own", kScriptingMethodAny, nullptr, 0},
    };
    // Twice: the second round answers from the caches with the same records.
    std::vector<ScriptingMethod*> first;
    for (int round = 0; round < 2; ++round)
    {
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        {
            const MethodCase& c = cases[i];
            SCOPED_TRACE(FormatString("%s.%s flags %d round %d", c.className, c.method, c.flags, round));
            ScriptingMethod* method = registry.GetMethod("HalvoTests", c.className, c.method, c.flags);
            // Recorded before the null check below leaves the loop body, so misses are stored too
            // and first[i] stays in step with cases[i]. The second round then requires the same
            // pointer for hits and null again for misses.
            if (round == 0)
                first.push_back(method);
            else
                EXPECT_EQ(method, first[i]);
            if (c.declaredBy == nullptr)
            {
                EXPECT_EQ(method, nullptr);
                continue;
            }
            ASSERT_NE(method, nullptr);
            EXPECT_EQ(mono_method_get_class(method->monoMethod), FixtureClass(c.declaredBy));
            EXPECT_STREQ(mono_method_get_name(method->monoMethod), c.method);
            EXPECT_EQ(
                static_cast<int>(mono_signature_get_param_count(mono_method_signature(method->monoMethod))),
                c.parameterCount);
            EXPECT_EQ(method->fastMonoMethod, nullptr);
            // "Shared" is the one static method among those found here, so a record must say
            // static for it even when the flags did not ask for static methods.
            EXPECT_EQ(method->isInstance,
                      (c.flags & kScriptingMethodStaticOnly) == 0 && std::string(c.method) != "Shared");
            // The way back from the runtime's method must lead to the same record and not to a
            // second one for the same method.
            EXPECT_EQ(registry.GetMethod(method->monoMethod), method);
        }
    }

    std::vector<ScriptingMethod*> all;
    registry.AllMethods(FixtureClass("LookupDerived"), all, kScriptingMethodStaticOnly);
    std::vector<std::string> names;
    for (ScriptingMethod* method : all)
        names.push_back(std::string(mono_class_get_name(mono_method_get_class(method->monoMethod))) + "." +
                        mono_method_get_name(method->monoMethod));
    // Own methods first, then the bases' up to System.Object (which declares no public static method).
    const std::vector<std::string> expected = {"LookupDerived.Shared", "LookupBase.Shared"};
    // Only the first two names are compared, since classes further up may add static methods of
    // their own after them.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2), expected);
    all.clear();
    registry.AllMethods(FixtureClass("LookupDerived"), all,
                        kScriptingMethodInstanceOnly | kScriptingMethodDontSearchBaseTypes);
    ASSERT_EQ(all.size(), 2u); // Own and the constructor
}

TEST_F(MonoManagerTest, ClassLookupsAcrossTheAssemblies)
{
    ASSERT_EQ(LoadEngineAndFixture(), MonoManager::kReloadSucceeded);
    // The core library answers first, even for a class a loaded assembly also defines.
    MonoClass* arrayList = m_Manager->FindClass("System.Collections", "ArrayList");
    ASSERT_NE(arrayList, nullptr);
    EXPECT_EQ(mono_class_get_image(arrayList), mono_get_corlib());
    // Mind the order of the arguments: FindClass takes the namespace first, while
    // FindClassInAllAssemblies and GetScriptClass take the class name first. Swapped strings still
    // compile and simply find nothing.
    EXPECT_EQ(m_Manager->FindClassInAllAssemblies("LookupBase", "HalvoTests"), FixtureClass("LookupBase"));
    EXPECT_EQ(m_Manager->FindClass("HalvoTests", "Absent"), nullptr);

    EXPECT_EQ(m_Manager->GetScriptClass("LookupBase", "HalvoTests", "HalvoTestScripts.dll"),
              FixtureClass("LookupBase"));
    // The assembly name selects where to look and there is no fallback to the others: slot 1 has
    // no image, so the class is not found although the fixture assembly defines it. The core
    // library is reached by its plain name, without ".dll".
    EXPECT_EQ(m_Manager->GetScriptClass("LookupBase", "HalvoTests", "Unused.dll"), nullptr);
    EXPECT_EQ(m_Manager->GetScriptClass("String", "System", "mscorlib"), mono_get_string_class());
    EXPECT_EQ(m_Manager->GetScriptClass("String", "System", "NotLoaded, Version=1.0.0.0"), nullptr);
    EXPECT_EQ(m_Manager->GetScriptClass("String", "System", ""), nullptr);

    LogCapture capture;
    EXPECT_EQ(m_Manager->FindEngineClass("Camera", false), EngineClass("Camera"));
    // True as the second argument makes a miss silent. This call and its check for no entries must
    // stand before the same lookup with false, because both write to the one capture.
    EXPECT_EQ(m_Manager->FindEngineClass("LookupBase", true), nullptr);
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_EQ(m_Manager->FindEngineClass("LookupBase", false), nullptr);
    EXPECT_TRUE(capture.HasMessage(
        "Mono Class LookupBase couldn't be found! This might lead to random crashes later on!"));
    EXPECT_NE(m_Manager->FindEngineMethod("StackTraceUtility", "SetProjectFolder"), nullptr);
    EXPECT_EQ(m_Manager->FindEngineMethod("StackTraceUtility", "Absent"), nullptr);
    EXPECT_TRUE(capture.HasMessage("Mono Class StackTraceUtility and method Absent couldn't be found! This "
                                   "might lead to random crashes later on!"));
    EXPECT_NE(FindMethodInEngineNamespaces("StackTraceUtility", "PostprocessStacktrace"), nullptr);
    EXPECT_EQ(FindMethodInEngineNamespaces("NoSuchClass", "PostprocessStacktrace"), nullptr);
}

// The project folder the scripts got from the last load, read from the managed side.
std::string ScriptProjectFolder(MonoManager& manager)
{
    // Each step that can fail returns its own text in angle brackets, so a failed comparison shows
    // how far the lookup got and cannot be mistaken for a folder.
    if (manager.GetEngineImage() == nullptr)
        return "<no engine>";
    MonoClass* utility = mono_class_from_name(manager.GetEngineImage(), "HalvoEngine", "StackTraceUtility");
    MonoClassField* field =
        utility != nullptr ? mono_class_get_field_from_name(utility, "projectFolder") : nullptr;
    if (field == nullptr)
        return "<no field>";
    MonoString* value = nullptr;
    // A static field is stored per domain, hence the class's vtable for the current domain. For a
    // reference field the call writes the reference itself, so the target is a MonoString pointer
    // and null means the field was not set.
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), utility), field, &value);
    if (value == nullptr)
        return "<null>";
    char* text = mono_string_to_utf8(value);
    // The converted text is allocated by Mono and has to be released with mono_free, so it is
    // copied into a std::string first.
    const std::string result = text;
    mono_free(text);
    return result;
}

TEST_F(MonoManagerTest, CommonClassesAreFilledWithoutMissingEngineClasses)
{
    // Installed before the load, because the lookups whose silence is checked run during the
    // reload itself.
    LogCapture capture;
    ASSERT_EQ(LoadEngineAndFixture(), MonoManager::kReloadSucceeded);
    EXPECT_EQ(capture.CountMessages("Unable to find"), 0u);
    EXPECT_EQ(capture.CountMessages("couldn't be found"), 0u);

    const CommonScriptingClasses& common = m_Manager->GetCommonClasses();
    EXPECT_EQ(common.monoBehaviour, EngineClass("MonoBehaviour"));
    EXPECT_EQ(common.waitForSeconds, EngineClass("WaitForSeconds"));
    EXPECT_EQ(common.engineObject, EngineClass("Object"));
    EXPECT_EQ(common.event2, common.event);
    EXPECT_EQ(common.systemString, mono_get_string_class());
    EXPECT_EQ(common.int_32, mono_get_int32_class());
    EXPECT_EQ(common.enumClass, mono_get_enum_class());
    EXPECT_EQ(common.iEnumerator,
              mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator"));
    EXPECT_EQ(common.floatSingleArray, mono_array_class_get(mono_get_single_class(), 1));
    ASSERT_NE(common.iEnumeratorMoveNext, nullptr);
    EXPECT_STREQ(mono_method_get_name(common.iEnumeratorMoveNext->monoMethod), "MoveNext");
    ASSERT_NE(common.extractStringFromExceptionInternal, nullptr);
    EXPECT_NE(common.postprocessStacktrace, nullptr);
    EXPECT_NE(common.beginGUI, nullptr);
    EXPECT_NE(common.endGUI, nullptr);
    EXPECT_NE(common.serializeField, nullptr);
    EXPECT_NE(common.hideInInspector, nullptr);
    // No terrain in this engine: the entries stay empty, silently.
    EXPECT_EQ(common.cullAllTerrains, nullptr);
    EXPECT_EQ(common.cullAllTerrainsShadowCaster, nullptr);

    // The scripts receive the folder with a slash at the end, which the project folder itself does
    // not have.
    EXPECT_EQ(ScriptProjectFolder(*m_Manager), ProjectFolder() + "/");

    // A failed reload empties every entry.
    EXPECT_EQ(Reload({"Missing.dll"}), MonoManager::kReloadEngineAssemblyMissing);
    EXPECT_TRUE(capture.HasMessage("Reload Assembly may not be called multiple times in the player"));
    CommonScriptingClasses empty;
    ClearCommonScriptingClasses(empty);
    // Comparing the bytes of the whole struct covers every entry without listing them, so one that
    // kept its old class would be noticed.
    EXPECT_EQ(std::memcmp(&m_Manager->GetCommonClasses(), &empty, sizeof(empty)), 0);
    EXPECT_EQ(m_Manager->ClassIDToScriptingClass(CLASS_Camera), nullptr);
    EXPECT_EQ(CreateWrapperForClassID(CLASS_Camera), nullptr);
}

TEST_F(MonoManagerTest, AnEmptyDataFolderGivesTheScriptsAnEmptyFolder)
{
    // Relative paths then resolve against the working folder.
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    // Must come before the reload: with an empty project folder "Managed/HalvoEngine.dll" is a
    // relative path and is found only from inside the project folder.
    ASSERT_EQ(chdir(ProjectFolder().c_str()), 0);
    SetProjectFolder("");
    EXPECT_EQ(Reload({"HalvoEngine.dll"}), MonoManager::kReloadSucceeded);
    EXPECT_EQ(ScriptProjectFolder(*m_Manager), "");
    // The engine's traces are still processed, and nothing reaches the console.
    LogCapture capture;
    std::string out;
    // The scripts rewrite the runtime's frame: the leading "  at " and the offset "[0x0]" go, and
    // "in /x/A.cs:1" becomes "(at /x/A.cs:1)" with a newline after it.
    PostprocessManagedStackTrace("  at Game.A.B () [0x0] in /x/A.cs:1", out);
    EXPECT_EQ(out, "Game.A.B () (at /x/A.cs:1)\n");
    EXPECT_EQ(capture.Console(), "");
    // The working folder belongs to the whole process and has to be put back for later cases.
    // Between the chdir above and this line there are only EXPECT checks; an ASSERT there would
    // return early and skip the restore.
    EXPECT_EQ(chdir(saved), 0);
}

TEST_F(MonoManagerTest, MissingLookupsLogByKind)
{
    ASSERT_EQ(LoadEngineAndFixture(), MonoManager::kReloadSucceeded);
    LogCapture capture;
    EXPECT_EQ(GetCommonEngineClass("WaitForNothing"), nullptr);
    // The repeated call is deliberate: each miss must log again, which the count of 2 below
    // checks.
    EXPECT_EQ(GetCommonEngineClass("WaitForNothing"), nullptr);
    EXPECT_EQ(capture.CountMessages("Unable to find type HalvoEngine.WaitForNothing"), 2u);
    EXPECT_EQ(GetCommonEngineClass("WaitForSeconds"), EngineClass("WaitForSeconds"));
    EXPECT_EQ(GetCommonMethod("HalvoEngine", "StackTraceUtility", "Absent"), nullptr);
    EXPECT_TRUE(capture.HasMessage("Unable to find method Absent in StackTraceUtility"));
    EXPECT_NE(GetCommonMethod("HalvoEngine", "StackTraceUtility", "ExtractStackTrace"), nullptr);
}

// The engine wrapper's instance id and cached pointer sit right after the object header; the engine's
// pointer hook writes the cached pointer there.
TEST_F(MonoManagerTest, WrapperLayoutIsFoundAtLoad)
{
    ASSERT_EQ(LoadEngineAndFixture(), MonoManager::kReloadSucceeded);
    // The object header takes two pointers. With 8-byte pointers the id sits at 16 and the cached
    // pointer at 24: the 32-bit id ends at 20, and alignment moves the pointer to the next
    // multiple of 8.
    EXPECT_EQ(GetScriptingWrapperInstanceIDOffset(), static_cast<int>(2 * sizeof(void*)));
    EXPECT_EQ(GetScriptingWrapperCachedPtrOffset(), static_cast<int>(3 * sizeof(void*)));
    MonoObject* wrapper = CreateWrapperForClassID(CLASS_GameObject);
    ASSERT_NE(wrapper, nullptr);
    // A made-up address with no object behind it. The case only stores the pointer and compares
    // it, so it must not be followed.
    Object* native = reinterpret_cast<Object*>(static_cast<uintptr_t>(0x1234560));
    SetScriptingWrapperCachedPtr(reinterpret_cast<ScriptingObjectWrapper*>(wrapper), native);
    MonoClassField* field = mono_class_get_field_from_name(EngineClass("Object"), "nativeObject");
    ASSERT_NE(field, nullptr);
    void* stored = nullptr;
    mono_field_get_value(wrapper, field, &stored);
    EXPECT_EQ(stored, native);
}

// The stored form: the script references (a set: duplicates collapse) then the assembly names.
TEST_F(MonoManagerTest, PersistentFormRoundTrips)
{
    ObjectDataWriter writer;
    // Writes two identical null references, each a file id and a path id of 4 bytes. With the
    // 4-byte count this part takes 4 + 2 * 8 = 20 bytes.
    writer.WriteCount(2);
    for (int i = 0; i < 2; ++i)
    {
        writer.WriteSInt32(0);
        writer.WriteSInt32(0);
    }
    const std::vector<std::string> names = {"HalvoEngine.dll", "Unused.dll", "Game.dll"};
    writer.WriteCount(names.size());
    for (const std::string& name : names)
    {
        writer.WriteString(name);
        writer.Align();
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Finish(bytes));
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(ReadObjectFromVector(*m_Manager, data));
    EXPECT_EQ(m_Manager->GetAssemblyNames(), names);
    // The set keeps one of the two equal references, so the data written back below is shorter
    // than what was read.
    EXPECT_EQ(m_Manager->GetScripts().size(), 1u);

    dynamic_array<uint8_t> written;
    ASSERT_TRUE(WriteObjectToVector(*m_Manager, written));
    // One reference fewer: 8 bytes.
    ASSERT_EQ(written.size() + 8, data.size());
    EXPECT_EQ(written[0], 1);
    // The assembly names start at byte 20 in the input, after the count and two references, but at
    // 4 + 8 = 12 in the output, after the count and one. From there on both must match byte for
    // byte.
    EXPECT_TRUE(std::equal(written.begin() + 12, written.end(), data.begin() + 20));

    TypeTree tree;
    GenerateTypeTree(*m_Manager, tree);
    EXPECT_EQ(tree.m_Type, "MonoManager");
    EXPECT_EQ(tree.m_Version, 2);
    const TypeTree* scripts = tree.FindChildByPath("m_Scripts");
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(scripts->m_Type, "set");
    const TypeTree* element = tree.FindChildByPath("m_Scripts.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Type, "PPtr<MonoScript>");
    const TypeTree* pathID = tree.FindChildByPath("m_Scripts.Array.data.m_PathID");
    ASSERT_NE(pathID, nullptr);
    EXPECT_EQ(pathID->m_Type, "SInt32");
    const TypeTree* assemblies = tree.FindChildByPath("m_AssemblyNames");
    ASSERT_NE(assemblies, nullptr);
    EXPECT_EQ(assemblies->m_Type, "vector");

    // The sample data's manager names the engine assembly, the editor's slot and the game's assemblies,
    // which the player loads from index 2 on: the first pass before the scripts that build on it.
    const std::vector<uint8_t> sample = WriteMonoManagerData(SampleAssemblyNames());
    data.assign(sample.data(), sample.data() + sample.size());
    ASSERT_TRUE(ReadObjectFromVector(*m_Manager, data));
    EXPECT_EQ(m_Manager->GetAssemblyNames(),
              (std::vector<std::string>{"HalvoEngine.dll", "HalvoEditor.dll", "Assembly-CSharp-firstpass.dll",
                                        "Assembly-CSharp.dll", "Assembly-HalvoScript-firstpass.dll"}));
    // The same manager held one reference after the first read, so this shows that reading
    // replaces the old set and does not add to it.
    EXPECT_EQ(m_Manager->GetScripts().size(), 0u);
}
} // namespace

namespace
{
TEST_F(MonoManagerTest, ReflectionTypesAndNewInstances)
{
    ASSERT_EQ(LoadEngineAndFixture(), MonoManager::kReloadSucceeded);
    MonoClass* klass = FixtureClass("LookupBase");
    MonoReflectionType* type = mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
    EXPECT_EQ(ScriptingTypeFromReflectionType(type), klass);
    EXPECT_EQ(ScriptingTypeFromReflectionType(nullptr), nullptr);
    MonoObject* instance = m_Manager->CreateInstance(klass);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(mono_object_get_class(instance), klass);
    EXPECT_EQ(m_Manager->CreateInstance(nullptr), nullptr);
    EXPECT_TRUE(ScriptingClassIsSubclassOf(FixtureClass("LookupDerived"), klass));
    // A class counts as a subclass of itself, so callers can use the test as "is this class or
    // derives from it".
    EXPECT_TRUE(ScriptingClassIsSubclassOf(klass, klass));
    EXPECT_FALSE(ScriptingClassIsSubclassOf(klass, FixtureClass("LookupDerived")));
}

// Wrappers made from the classes of a load do not survive the next one: the reload detaches them.
TEST_F(MonoManagerTest, AReloadDetachesTheWrappersOfLiveObjects)
{
    ASSERT_EQ(LoadEngineAndFixture(), MonoManager::kReloadSucceeded);
    Object* object = Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister);
    ASSERT_NE(object, nullptr);
    MonoObject* wrapper = CreateWrapperForClassID(CLASS_GameObject);
    ASSERT_NE(wrapper, nullptr);
    ScriptingObjectWrapper* scriptingWrapper = reinterpret_cast<ScriptingObjectWrapper*>(wrapper);
    // The link has two halves: the object keeps its wrapper through a GC handle, and the wrapper
    // holds the object's address. Both are set here because the reload has to undo both.
    object->SetCachedScriptingObject(scriptingWrapper);
    SetScriptingWrapperCachedPtr(scriptingWrapper, object);
    EXPECT_NE(object->GetGCHandle(), 0u);

    MonoManager* next = MakeManager<MonoManager>(CLASS_MonoManager, ManagerTable::kMonoManager);
    ASSERT_NE(next, nullptr);
    next->SetAssemblyNames({"HalvoEngine.dll"});
    // The mask is given directly, one flag for the one assembly name, without checking which files
    // exist.
    EXPECT_EQ(next->ReloadAssembly({true}), MonoManager::kReloadSucceeded);
    EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(object->GetGCHandle(), 0u);
    // Starts as its own address, which is not null, so the null expected below can only have come
    // from the wrapper's field. m_Manager still points to the first manager here, so EngineClass
    // looks the field up through that one.
    void* stored = &stored;
    mono_field_get_value(wrapper, mono_class_get_field_from_name(EngineClass("Object"), "nativeObject"),
                         &stored);
    EXPECT_EQ(stored, nullptr);
    DestroySingleObject(object);
}
} // namespace

namespace
{
TEST_F(MonoManagerTest, StackTracesArePostprocessedByTheScripts)
{
    // The starting text tells two results apart: before a load the call leaves the string alone,
    // and afterwards the scripts' empty answer replaces it.
    std::string out = "unchanged";
    PostprocessManagedStackTrace("--- End of inner exception stack trace ---", out);
    EXPECT_EQ(out, "unchanged"); // nothing loaded yet
    ASSERT_EQ(LoadEngineAndFixture(), MonoManager::kReloadSucceeded);
    LogCapture capture;
    // The scripts drop the runtime's section lines.
    PostprocessManagedStackTrace("--- End of inner exception stack trace ---", out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(capture.Console(), "");
}
} // namespace

namespace
{
// Seeded random damage over a script assembly's headers and metadata: whatever the check lets through,
// the reload answers 0 or 1 and the engine assembly stays usable.
TEST_F(MonoManagerTest, RandomlyDamagedScriptAssembliesNeverBreakTheReload)
{
    std::string script;
    ASSERT_TRUE(ReadStringFromFile(&script, AbsoluteManaged("HalvoTestScripts.dll")));
    const size_t root = script.find("BSJB");
    ASSERT_NE(root, std::string::npos);
    // A fixed seed gives the same damage on every run, so a failing round can be repeated from its
    // number.
    uint32_t state = 12345;
    auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        // Unsigned arithmetic wraps at 32 bits, as such a generator needs. Its lowest bits repeat
        // quickly, and bit 0 merely alternates with these odd constants; dropping 8 bits keeps
        // that pattern out of the choices made with & 1 and % 4.
        return state >> 8;
    };
    int refused = 0;
    const int kRounds = 100;
    for (int round = 0; round < kRounds; ++round)
    {
        std::string damaged = script;
        const int flips = 1 + static_cast<int>(next() % 4);
        for (int i = 0; i < flips; ++i)
        {
            // Half of the damage lands in the metadata, the rest anywhere.
            const size_t at = (next() & 1) != 0
                                  ? root + next() % std::min<size_t>(0x1000, script.size() - root)
                                  : next() % script.size();
            // Both choices of position stay inside the file: the range after the metadata root is
            // cut to the bytes that are left. With the root at 0x800 in a file of 0x1200 bytes it
            // is 0xA00 long and ends at 0x11FF. The cast keeps the low byte, which may happen to
            // equal the old one.
            damaged[at] = static_cast<char>(next());
        }
        const std::string name = FormatString("Random%d.dll", round);
        WriteIntoManaged(name, damaged);
        MonoManager* manager = MakeManager<MonoManager>(CLASS_MonoManager, ManagerTable::kMonoManager);
        ASSERT_NE(manager, nullptr);
        m_Manager = manager;
        LogCapture capture;
        const int result = Reload({"HalvoEngine.dll", "Unused.dll", name});
        // Damage may hit bytes the loader does not check, so success is as valid as a refusal. The
        // engine-missing result would be wrong, because the engine file is intact.
        EXPECT_TRUE(result == MonoManager::kReloadSucceeded || result == MonoManager::kReloadAssemblyFailed)
            << name;
        EXPECT_NE(manager->GetEngineImage(), nullptr);
        if (result == MonoManager::kReloadAssemblyFailed)
            ++refused;
    }
    // Guards the case itself: if no round were refused, the damage would not be reaching anything
    // the loader checks.
    EXPECT_GT(refused, 0);
}
} // namespace
