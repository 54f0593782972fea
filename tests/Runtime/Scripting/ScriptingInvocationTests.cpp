/*
 * Tests calls from native code into script methods: collecting arguments, checking them against
 * the method, invoking it and reporting exceptions. The fixture loads the engine and border script
 * assemblies through a real MonoManager, and tests get methods of the class Callee from its
 * registry. Log entries go to gLogged through a callback, which keeps file, line, mode and
 * instance ID, and LogCapture is added where console text or counts matter. SetUp must finish
 * before Method or FixtureClass is used, as both read the manager's images.
 */
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
using namespace ScriptingTestRuntime;

// Every entry with what LogCapture does not keep.
struct LoggedEntry
{
    std::string message;
    std::string file;
    int line;
    int mode;
    int instanceID;
};
// Global because the log callback is a plain function without a context argument. Tests clear it
// before the step whose entries they count.
std::vector<LoggedEntry> gLogged;

void RecordEntry(const std::string& message, std::string&, std::string&, int, std::string& file, int& line,
                 int mode, int instanceID)
{
    gLogged.push_back(LoggedEntry{message, file, line, mode, instanceID});
}

// The suite's cases load the engine and fixture assemblies (and damaged files) from the shared project
// folder's Managed folder.
using ScriptingTestRuntime::CopyIntoManaged;
using ScriptingTestRuntime::ProjectFolder;

// The 1-based line of the fixture source that holds the text.
int FixtureLine(const char* file, const char* text)
{
    std::string source;
    if (!ReadStringFromFile(&source, AppendPathName(HALVO_BORDER_SCRIPTS_FOLDER, file)))
        return -1;
    // The first occurrence counts, so the text must not appear earlier in the source, for instance
    // in a comment.
    size_t at = source.find(text);
    if (at == std::string::npos)
        return -1;
    int line = 1;
    for (size_t i = 0; i < at; ++i)
        line += source[i] == '\n';
    return line;
}

class ScriptingInvocationTest : public ManagerTest
{
protected:
    ScriptingInvocationTest() : ManagerTest({{CLASS_MonoManager, &RegisterClass_MonoManager}}) {}

    void SetUp() override
    {
        ManagerTest::SetUp();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the bodies use
        // m_Manager and m_Callee without checking them.
        ASSERT_NE(Start(), nullptr);
        // The .mdb files hold Mono's debug symbols, from which stack frames get the file and line
        // that the report tests expect.
        for (const char* name : {"HalvoEngine.dll", "HalvoEngine.dll.mdb"})
            CopyIntoManaged(AppendPathName(ManagedFolder(), name), name);
        for (const char* name : {"HalvoBorderScripts.dll", "HalvoBorderScripts.dll.mdb"})
            CopyIntoManaged(FixtureAssemblyPath(name), name);
        // Kept for TearDown, since the project folder is a global setting that outlives the
        // fixture.
        m_SavedProjectFolder = GetProjectFolder();
        SetProjectFolder(ProjectFolder());
        m_Manager = MakeManager<MonoManager>(CLASS_MonoManager, ManagerTable::kMonoManager);
        ASSERT_NE(m_Manager, nullptr);
        // The position in this list is the index for GetAssemblyImage, which makes
        // HalvoBorderScripts.dll image 2. Unused.dll is not copied by this fixture, and the reload
        // has to succeed all the same.
        m_Manager->SetAssemblyNames({"HalvoEngine.dll", "Unused.dll", "HalvoBorderScripts.dll"});
        {
            LogCapture reload;
            ASSERT_EQ(MonoManager::kReloadSucceeded,
                      m_Manager->ReloadAssembly(m_Manager->BuildAssemblyLoadMask()));
            // Kept so that EngineAssemblyServesTheCommonTable can look at messages logged before
            // its body starts.
            m_ReloadEntries = reload.Entries();
        }
        m_Callee = mono_class_from_name(m_Manager->GetAssemblyImage(2), "HalvoBorderTests", "Callee");
        ASSERT_NE(nullptr, m_Callee);
        // Emptied before the callback is set, so each test starts without entries of the previous
        // one.
        gLogged.clear();
        SetLogEntryCallback(&RecordEntry);
    }

    void TearDown() override
    {
        // Removed first, so entries logged while the managers are torn down are not recorded.
        SetLogEntryCallback(nullptr);
        SetProjectFolder(m_SavedProjectFolder);
        ManagerTest::TearDown();
    }

    ScriptingMethod* Method(const char* name, MonoClass* klass = nullptr)
    {
        // Null stands for Callee here because a default argument cannot name a member variable. A
        // miss fails the test but still returns null to the caller.
        ScriptingMethod* method =
            m_Manager->GetScriptingMethodRegistry().GetMethod(klass != nullptr ? klass : m_Callee, name);
        EXPECT_NE(nullptr, method) << name;
        return method;
    }

    MonoClass* FixtureClass(const char* name)
    {
        return mono_class_from_name(m_Manager->GetAssemblyImage(2), "HalvoBorderTests", name);
    }

    // The fixture sources become the project: frames in them are reported by relative path.
    void MakeFixtureSourcesTheProject()
    {
        SetProjectFolder(HALVO_BORDER_SCRIPTS_FOLDER);
        // A managed string is passed as the object pointer itself, unlike an int, which is passed
        // by the address of its value.
        void* args[] = {ScriptingStringNew((std::string(HALVO_BORDER_SCRIPTS_FOLDER) + "/").c_str())};
        gLogged.clear();
        CallMethodByClassName("StackTraceUtility", "SetProjectFolder", args);
        // A failed lookup or a thrown exception would have left an entry, so an empty list shows
        // that the call went through.
        EXPECT_TRUE(gLogged.empty());
    }

    MonoManager* m_Manager = nullptr;
    MonoClass* m_Callee = nullptr;
    std::vector<LogCapture::Entry> m_ReloadEntries;
    std::string m_SavedProjectFolder;
};

// Every class and method the common table looks up with a logged miss is in the engine assembly.
TEST_F(ScriptingInvocationTest, EngineAssemblyServesTheCommonTable)
{
    // The reload must log nothing at all; each entry becomes a failure of its own that shows its
    // text.
    for (const LogCapture::Entry& entry : m_ReloadEntries)
        ADD_FAILURE() << entry.message;
    const CommonScriptingClasses& common = m_Manager->GetCommonClasses();
    EXPECT_NE(nullptr, common.extractStringFromExceptionInternal);
    EXPECT_NE(nullptr, common.postprocessStacktrace);
    EXPECT_NE(nullptr, common.doSendMouseEvents);
    EXPECT_NE(nullptr, common.floatSingleArray);
}

// One refused call. A null method stands for an invocation without a method, and contextID tells
// whether the entry must carry the manager's instance ID or 0.
struct CheckCase
{
    const char* method;
    bool withObject;
    const char* message;
    bool contextID;
};

TEST_F(ScriptingInvocationTest, CheckRefusesCallsThatCannotBeMade)
{
    MonoObject* callee = CreateScriptingObject(m_Callee);
    const CheckCase cases[] = {
        {nullptr, false, "Failed to call function because it was null", false},
        {"Value", false, "Failed to call instance function Value because the no object was provided", true},
        {"Twice", true, "Failed to call static function Twice because an object was provided", true},
    };
    for (const CheckCase& c : cases)
    {
        gLogged.clear();
        ScriptingInvocation invocation(c.method != nullptr ? Method(c.method) : nullptr);
        invocation.object = c.withObject ? callee : nullptr;
        invocation.logContext = m_Manager;
        // Twice accepts one int, so its refusal comes from the object and not from the arguments.
        invocation.AddInt(1);
        EXPECT_FALSE(invocation.Check()) << c.message;
        EXPECT_EQ(nullptr, invocation.InvokeChecked()) << c.message;
        // Check and InvokeChecked log one entry each, which shows that InvokeChecked does the
        // check itself.
        ASSERT_EQ(2u, gLogged.size()) << c.message;
        EXPECT_EQ(c.message, gLogged[0].message);
        EXPECT_EQ(1, gLogged[0].mode);
        EXPECT_EQ(c.contextID ? m_Manager->GetInstanceID() : 0, gLogged[0].instanceID) << c.message;
    }

    // Calling without a check refuses a missing method the same way instead of reaching the runtime.
    gLogged.clear();
    ScriptingInvocation empty;
    MonoException* exception = nullptr;
    EXPECT_EQ(nullptr, empty.InvokeWithException(&exception));
    // A refused call is no exception: the out-parameter stays null and only the log tells of it.
    EXPECT_EQ(nullptr, exception);
    EXPECT_FALSE(empty.InvokeReturningBool());
    // One entry comes from InvokeWithException and one from InvokeReturningBool.
    ASSERT_EQ(2u, gLogged.size());
    EXPECT_EQ("Failed to call function because it was null", gLogged[1].message);

    // A call that can be made checks its arguments.
    gLogged.clear();
    ScriptingInvocation twice(Method("Twice"));
    // The missing argument makes the check fail without a log entry, as the empty list at the end
    // confirms.
    EXPECT_FALSE(twice.Check());
    twice.AddInt(21);
    EXPECT_TRUE(twice.Check());
    // Unboxing gives a pointer into the boxed object, so the value is read at once.
    EXPECT_EQ(42, *static_cast<int*>(mono_object_unbox(twice.InvokeChecked())));
    EXPECT_TRUE(gLogged.empty());
}

TEST_F(ScriptingInvocationTest, ArgumentsOfEveryKindReachTheMethodInOrder)
{
    ScriptingInvocation invocation(m_Callee, "Describe");
    ASSERT_NE(nullptr, invocation.method);
    // Each Add call returns the number of arguments held after it.
    EXPECT_EQ(1, invocation.AddBool(true));
    EXPECT_EQ(2, invocation.AddInt(42));
    EXPECT_EQ(3, invocation.AddFloat(2.5f));
    EXPECT_EQ(4, invocation.AddString("t\xC3\xA9xt"));
    EXPECT_EQ(5, invocation.AddObject(CreateScriptingObject(m_Callee)));
    EXPECT_EQ(6, invocation.AddArray(CreateScriptingArray(mono_get_int32_class(), 3)));
    // The codes follow the order of the calls above: bool 0, int 1, float 2, string 3, object 4,
    // array 6.
    const int expectedTypes[] = {0, 1, 2, 3, 4, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expectedTypes[i], invocation.arguments.types[i]);
    ASSERT_TRUE(invocation.Check());
    MonoObject* result = invocation.Invoke();
    // The method prints 2.5 as 250%, the object by its class name and the array by its length 3.
    EXPECT_EQ("True 42 250% t\xC3\xA9xt Callee 3",
              ScriptingStringToUTF8(reinterpret_cast<MonoString*>(result)));

    // A copy of the invocation passes its own values.
    ScriptingInvocation copy = invocation;
    // Index 1 is the int that was added second. If the copy still pointed into the original's
    // storage, the text would show 42 and not 7.
    copy.arguments.values[1] = 7;
    EXPECT_EQ("True 7 250% t\xC3\xA9xt Callee 3",
              ScriptingStringToUTF8(reinterpret_cast<MonoString*>(copy.Invoke())));

    // The same by namespace and class name, with null objects.
    ScriptingInvocation byName("HalvoBorderTests", "Callee", "Describe");
    ASSERT_NE(nullptr, byName.method);
    byName.AddBool(false);
    byName.AddInt(-1);
    byName.AddFloat(0.25f);
    // The cast gives the null a type, so that the overload for C strings is chosen.
    byName.AddString(static_cast<const char*>(nullptr));
    byName.AddObject(nullptr);
    byName.AddArray(nullptr);
    EXPECT_TRUE(byName.Check());
    // The null string prints as nothing, which leaves two spaces after 25%; the null object and
    // the null array print as null.
    EXPECT_EQ("False -1 25%  null null",
              ScriptingStringToUTF8(reinterpret_cast<MonoString*>(byName.Invoke())));
    EXPECT_TRUE(gLogged.empty());
}

// One argument list against TakesCallee. A count of 2 adds an int behind the object, one more than
// the method takes.
struct MatchCase
{
    const char* label;
    MonoObject* argument;
    int count;
    bool matches;
};

TEST_F(ScriptingInvocationTest, ObjectArgumentsMatchTheirParameterClass)
{
    MonoMethod* takesCallee = Method("TakesCallee")->monoMethod;
    // Null has no class to compare and must be accepted, while a derived object matches through
    // its base class.
    const MatchCase cases[] = {
        {"the class itself", CreateScriptingObject(m_Callee), 1, true},
        {"a derived class", CreateScriptingObject(FixtureClass("DerivedCallee")), 1, true},
        {"null", nullptr, 1, true},
        {"an unrelated class", reinterpret_cast<MonoObject*>(ScriptingStringNew("no")), 1, false},
        {"one argument too many", CreateScriptingObject(m_Callee), 2, false},
    };
    for (const MatchCase& c : cases)
    {
        ScriptingArguments arguments;
        arguments.AddObject(c.argument);
        if (c.count == 2)
            arguments.AddInt(3);
        EXPECT_EQ(c.matches, arguments.MatchesMethod(takesCallee)) << c.label;
    }
}

TEST_F(ScriptingInvocationTest, SurplusArgumentsAreDroppedAndAnEleventhIsRefused)
{
    ScriptingInvocation twice(Method("Twice"));
    twice.AddInt(21);
    twice.AddInt(5);
    twice.AddString("dropped");
    // Arguments are dropped from the end: of 21, 5 and the string only 21 stays, and Twice gives
    // 42.
    twice.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(1, twice.arguments.count);
    EXPECT_EQ(42, *static_cast<int*>(mono_object_unbox(twice.InvokeChecked())));

    // Adjusting never adds.
    ScriptingInvocation none(Method("Twice"));
    none.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(0, none.arguments.count);

    LogCapture capture;
    ScriptingInvocation sum(Method("Sum"));
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(i, sum.AddInt(i));
    // A refused argument leaves the count at 10, so a caller sees the refusal by a return value
    // that did not grow.
    EXPECT_EQ(10, sum.AddInt(11));
    EXPECT_EQ(10, sum.AddString("twelve"));
    EXPECT_EQ(10, sum.arguments.count);
    EXPECT_EQ(2u, capture.CountMessages("A script call takes at most 10 arguments"));
    // 1 to 10 add up to 55; 66 would mean that the eleventh value got in.
    EXPECT_EQ(55, *static_cast<int*>(mono_object_unbox(sum.InvokeChecked())));
}

TEST_F(ScriptingInvocationTest, ThrowingMethodGivesNullAndOneExceptionEntry)
{
    // The flag governs the log entry only: the null result and the exception handed out are the
    // same in both rounds.
    for (bool logException : {true, false})
    {
        gLogged.clear();
        ScriptingInvocation invocation(Method("Fails"));
        invocation.logContext = m_Manager;
        invocation.logException = logException;
        MonoException* exception = nullptr;
        EXPECT_EQ(nullptr, invocation.InvokeWithException(&exception));
        ASSERT_NE(nullptr, exception);
        MonoObject* thrown = reinterpret_cast<MonoObject*>(exception);
        EXPECT_EQ("System.InvalidOperationException", ClassFullName(mono_object_get_class(thrown)));
        EXPECT_EQ("callee failed", ExceptionMessage(thrown));
        if (!logException)
        {
            EXPECT_TRUE(gLogged.empty());
            continue;
        }
        ASSERT_EQ(1u, gLogged.size());
        EXPECT_EQ("InvalidOperationException: callee failed", gLogged[0].message);
        EXPECT_EQ(131332, gLogged[0].mode);
        EXPECT_EQ(m_Manager->GetInstanceID(), gLogged[0].instanceID);
    }

    // Invoke without an out-parameter behaves the same.
    gLogged.clear();
    ScriptingInvocation plain(Method("Fails"));
    EXPECT_EQ(nullptr, plain.Invoke());
    ASSERT_EQ(1u, gLogged.size());
    // No logContext was set, so the entry carries instance ID 0.
    EXPECT_EQ(0, gLogged[0].instanceID);
}

TEST_F(ScriptingInvocationTest, InvokeReturningBoolReadsTheBoxedResult)
{
    // A false result alone does not tell a failure from a real false: No and Fails both give it,
    // and only the exception and the log entry set them apart. Empty gives false without an
    // exception.
    struct
    {
        const char* method;
        bool result;
        bool throws;
    } cases[] = {{"Yes", true, false}, {"No", false, false}, {"Fails", false, true}, {"Empty", false, false}};
    for (const auto& c : cases)
    {
        gLogged.clear();
        ScriptingInvocation invocation(Method(c.method));
        MonoException* exception = nullptr;
        EXPECT_EQ(c.result, invocation.InvokeReturningBool(&exception)) << c.method;
        EXPECT_EQ(c.throws, exception != nullptr) << c.method;
        EXPECT_EQ(c.throws ? 1u : 0u, gLogged.size()) << c.method;
    }
}

TEST_F(ScriptingInvocationTest, ReportPointsAtTheFirstFrameInsideTheProject)
{
    MakeFixtureSourcesTheProject();
    // Lines are looked up in the source text, so moving code in Callee.cs does not break the
    // cases. For FailsOutside the expected line is the call in Callee.cs, not the throw inside
    // Outside.Fail.
    struct
    {
        const char* method;
        const char* message;
        int line;
    } cases[] = {
        {"FailsOutside", "InvalidOperationException: outside failed",
         FixtureLine("Callee.cs", "Outside.Fail(\"outside failed\");")},
        {"FailsInside", "ArgumentException: inside failed",
         FixtureLine("Callee.cs", "throw new ArgumentException(\"inside failed\");")},
    };
    for (const auto& c : cases)
    {
        // FixtureLine gives -1 for an unreadable file or missing text; stopping here keeps that
        // apart from a wrong line in the report.
        ASSERT_GT(c.line, 0) << c.method;
        gLogged.clear();
        // LogCapture and the fixture's callback both see the entry: the capture provides console
        // text and type, gLogged the file, line and mode.
        LogCapture capture;
        ScriptingInvocation invocation(Method(c.method));
        invocation.logContext = m_Manager;
        EXPECT_EQ(nullptr, invocation.Invoke());
        ASSERT_EQ(1u, gLogged.size()) << c.method;
        EXPECT_EQ(c.message, gLogged[0].message);
        EXPECT_EQ("Callee.cs", gLogged[0].file) << c.method;
        EXPECT_EQ(c.line, gLogged[0].line) << c.method;
        EXPECT_EQ(131332, gLogged[0].mode);
        EXPECT_EQ(m_Manager->GetInstanceID(), gLogged[0].instanceID);
        EXPECT_EQ(std::string(c.message) + " (Filename: Callee.cs Line: " + std::to_string(c.line) + ")\n",
                  capture.Console());
        ASSERT_EQ(1u, capture.Entries().size());
        EXPECT_EQ(kLogTypeException, capture.Entries()[0].type);
    }
}

TEST_F(ScriptingInvocationTest, ReportHandlesPrefixesAndFailuresOfItsOwn)
{
    ScriptingInvocation invocation(Method("Fails"));
    // Switched off so that the only entries come from the explicit reports below.
    invocation.logException = false;
    MonoException* exception = nullptr;
    invocation.InvokeWithException(&exception);
    ASSERT_NE(nullptr, exception);

    ReportScriptException(exception, 9, "While starting: ");
    ASSERT_EQ(1u, gLogged.size());
    // The prefix is put in front of the extracted text, and the ID 9 is passed through to the
    // entry.
    EXPECT_EQ("While starting: InvalidOperationException: callee failed", gLogged[0].message);
    EXPECT_EQ(9, gLogged[0].instanceID);

    // An object that is no exception makes the scripts' own extraction throw.
    gLogged.clear();
    ReportScriptException(reinterpret_cast<MonoException*>(ScriptingStringNew("not an exception")), 9, "");
    ASSERT_EQ(1u, gLogged.size());
    EXPECT_EQ(
        "Couldn't extract exception string from exception (another exception of class 'ArgumentException' "
        "was thrown while processing the stack trace)",
        gLogged[0].message);
    EXPECT_EQ(1, gLogged[0].mode);
    // The ID 9 given above is not carried into this entry, which reports the failed extraction and
    // not the script's exception.
    EXPECT_EQ(0, gLogged[0].instanceID);

    // The report the manager's own failures go through is this one.
    gLogged.clear();
    // The exception from the start of the test is reported again: an exception object can be
    // reported more than once.
    ReportScriptExceptionThroughHook(exception, 4, "");
    ASSERT_EQ(1u, gLogged.size());
    EXPECT_EQ(131332, gLogged[0].mode);
}

TEST_F(ScriptingInvocationTest, ReportOfAnUnconvertibleMessageLeavesNothingPending)
{
    ScriptingInvocation failing(Method("FailsWithLoneSurrogate"));
    EXPECT_EQ(nullptr, failing.Invoke());
    ASSERT_EQ(1u, gLogged.size());
    // The lone surrogate arrives as U+FFFD, the bytes EF BF BD. The literal is split because the b
    // would otherwise be read as part of the last hex escape.
    EXPECT_EQ("InvalidOperationException: a\xEF\xBF\xBD"
              "b",
              gLogged[0].message);

    // A later call that crosses internal calls is not hit by a leftover exception.
    gLogged.clear();
    // An exception still pending from the report before would surface in this call as a null
    // result or a log entry.
    ScriptingInvocation later(Method("Here"));
    EXPECT_NE(nullptr, later.Invoke());
    EXPECT_TRUE(gLogged.empty());
}

TEST_F(ScriptingInvocationTest, FloatExpressionsKeepDoublePrecision)
{
    ScriptingInvocation invocation(Method("Difference"));
    // 16777216 is 2^24, from where a float cannot hold each integer: adding 1 in single precision
    // gives 16777216 again. The difference comes out as 1 only if the intermediate value keeps
    // more digits.
    invocation.AddFloat(16777216.0f);
    invocation.AddFloat(1.0f);
    MonoObject* result = invocation.InvokeChecked();
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(1.0f, *static_cast<float*>(mono_object_unbox(result)));
}

TEST_F(ScriptingInvocationTest, StaticCallsByNameReportWhatTheyCannotFind)
{
    LogCapture capture;
    int value = 8;
    // Arguments go in as raw pointers, for an int the address of its value, and nothing is copied
    // here, so value must live through the call.
    void* args[] = {&value};
    MonoObject* twice = CallMethodByName(m_Callee, "Twice", args);
    ASSERT_NE(nullptr, twice);
    EXPECT_EQ(16, *static_cast<int*>(mono_object_unbox(twice)));
    EXPECT_NE(nullptr, CallMethodByClassName("StackTraceUtility", "ExtractStackTrace", nullptr));
    EXPECT_TRUE(capture.Entries().empty());

    EXPECT_EQ(nullptr, CallMethodByName(m_Callee, "Nope", args));
    EXPECT_EQ(nullptr, CallMethodByClassName("NoClass", "Nope", args));
    EXPECT_EQ(nullptr, CallMethodByClassName("StackTraceUtility", "Nope", args));
    // Each failed lookup adds exactly one entry, in call order, and returns null without running
    // anything.
    ASSERT_EQ(3u, capture.Entries().size());
    EXPECT_EQ("Couldn't call method Nope in class Callee because it wasn't found.",
              capture.Entries()[0].message);
    EXPECT_EQ("Couldn't call method Nope because the class NoClass couldn't be found.",
              capture.Entries()[1].message);
    EXPECT_EQ("Couldn't call method Nope because the class StackTraceUtility couldn't be found.",
              capture.Entries()[2].message);

    // A throwing static call is reported without context and hands the exception out.
    gLogged.clear();
    MonoException* exception = nullptr;
    EXPECT_EQ(nullptr, CallMethodByName(m_Callee, "Fails", nullptr, &exception));
    EXPECT_NE(nullptr, exception);
    ASSERT_EQ(1u, gLogged.size());
    // These calls take no context object, so the instance ID is 0.
    EXPECT_EQ(0, gLogged[0].instanceID);
    EXPECT_EQ(131332, gLogged[0].mode);
}

TEST_F(ScriptingInvocationTest, BackendOperationsAnswerForClassesMethodsAndObjects)
{
    MonoClass* constructed = FixtureClass("Constructed");
    ASSERT_NE(nullptr, constructed);
    MonoClassField* valueField = mono_class_get_field_from_name(constructed, "value");
    // Starts at -1 so that the 0 read below must come from the field.
    int value = -1;

    // Made without its constructor, then constructed by the parameterless one.
    MonoObject* object = CreateScriptingObject(constructed);
    ASSERT_NE(nullptr, object);
    mono_field_get_value(object, valueField, &value);
    // A new object has zeroed fields until a constructor has run.
    EXPECT_EQ(0, value);
    MonoException* exception = nullptr;
    RunDefaultConstructor(object, &exception);
    EXPECT_EQ(nullptr, exception);
    mono_field_get_value(object, valueField, &value);
    // The parameterless constructor sets 5, so this shows which of the two constructors was run.
    EXPECT_EQ(5, value);
    EXPECT_EQ(nullptr, CreateScriptingObject(nullptr));

    MonoObject* throwing = CreateScriptingObject(FixtureClass("ThrowingConstructor"));
    RunDefaultConstructor(throwing, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("no default", ExceptionMessage(reinterpret_cast<MonoObject*>(exception)));
    // RunDefaultConstructor only hands the exception out; logging is left to the variant called
    // next.
    EXPECT_TRUE(gLogged.empty());
    // The constructor runs a second time on the same object, throws again and now leaves one
    // entry.
    RunDefaultConstructorLogException(throwing);
    EXPECT_EQ(1u, gLogged.size());

    EXPECT_EQ(constructed, GetScriptingObjectClass(object));
    EXPECT_STREQ("Constructed", ScriptingClassGetName(constructed));
    EXPECT_STREQ("HalvoBorderTests", ScriptingClassGetNamespace(constructed));
    EXPECT_EQ(m_Callee, ScriptingClassGetParent(FixtureClass("DerivedCallee")));
    // System.Object ends the chain of parents, so code that walks it has to expect null.
    EXPECT_EQ(nullptr, ScriptingClassGetParent(mono_get_object_class()));

    ScriptingMethod* old = Method("Old", constructed);
    ScriptingMethod* nothing = Method("Nothing", constructed);
    ScriptingMethod* twice = Method("Twice");
    MonoClass* obsolete = mono_class_from_name(mono_get_corlib(), "System", "ObsoleteAttribute");
    EXPECT_TRUE(ScriptingMethodHasAttribute(old, obsolete));
    EXPECT_FALSE(ScriptingMethodHasAttribute(nothing, obsolete));
    EXPECT_STREQ("Nothing", ScriptingMethodGetName(nothing));
    EXPECT_EQ(2, ScriptingMethodGetParameterCount(nothing));
    // Nothing returns no value, and that is answered with null instead of a class for void.
    EXPECT_EQ(nullptr, ScriptingMethodGetReturnClass(nothing));
    EXPECT_EQ(mono_get_int32_class(), ScriptingMethodGetReturnClass(twice));
    EXPECT_EQ(m_Callee, ScriptingMethodGetFirstParameterClass(nothing));
    // Without parameters there is no first parameter class, and the answer is null.
    EXPECT_EQ(nullptr, ScriptingMethodGetFirstParameterClass(old));

    std::vector<ScriptingMethod*> methods;
    GetClassMethods(constructed, methods);
    std::vector<std::string> names;
    for (ScriptingMethod* method : methods)
        names.push_back(ScriptingMethodGetName(method));
    // Both constructors appear under the name .ctor, so names in this list are not unique. Methods
    // inherited from System.Object are not included.
    EXPECT_EQ((std::vector<std::string>{".ctor", ".ctor", "Old", "Nothing"}), names);

    // An override is found through the object.
    MonoMethod* toString = mono_class_get_method_from_name(mono_get_object_class(), "ToString", 0);
    ScriptingMethod* base = m_Manager->GetScriptingMethodRegistry().GetMethod(toString);
    MonoObject* text = reinterpret_cast<MonoObject*>(ScriptingStringNew("x"));
    ScriptingMethod* overriding = GetVirtualMethodForObject(text, base);
    ASSERT_NE(nullptr, overriding);
    // The registry was asked for Object's ToString; the method found for a string object belongs
    // to String, so the lookup went by the object's own class.
    EXPECT_EQ(mono_get_string_class(), mono_method_get_class(overriding->monoMethod));

    // The element storage of a List<T> field.
    MonoClassField* numbers = mono_class_get_field_from_name(constructed, "numbers");
    MonoType* listType = mono_field_get_type(numbers);
    // The field type is passed twice, as type code and as full type, because the code alone does
    // not tell a List<T> from other generic classes.
    MonoClassField* items = GetListFieldForSerialization(mono_type_get_type(listType), listType);
    ASSERT_NE(nullptr, items);
    EXPECT_EQ(MONO_TYPE_SZARRAY, mono_type_get_type(mono_field_get_type(items)));
    EXPECT_STREQ("_items", mono_field_get_name(items));
    // An int field has no element storage, so the result is null and not an error.
    EXPECT_EQ(nullptr, GetListFieldForSerialization(mono_type_get_type(mono_field_get_type(valueField)),
                                                    mono_field_get_type(valueField)));

    LogCapture capture;
    EXPECT_NE(nullptr, GetEngineClassByName("MonoBehaviour"));
    EXPECT_EQ(nullptr, GetEngineClassByName("NoSuchEngineClass"));
    EXPECT_EQ(1u, capture.CountMessages("Unable to find type HalvoEngine.NoSuchEngineClass"));
}
} // namespace
