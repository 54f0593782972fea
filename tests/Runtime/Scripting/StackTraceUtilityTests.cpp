/*
 * Runs the managed StackTraceUtility class through the embedded Mono runtime and compares the text
 * it returns with fixed strings. The suite loads two assemblies once and keeps one class from each
 * in static pointers. SetUp checks those pointers and then resets the project folder, because the
 * folder is kept on the managed side and outlasts a test. Managed methods are reached through
 * Call, which hands a raised exception back to the caller instead of failing on it. Postprocess
 * folds the text and the exception into one string, so a table of cases can compare both in the
 * same way.
 */
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

// The engine assembly's stack-trace text, as the exception reports read it.
namespace
{
using namespace ScriptingTestRuntime;

class StackTraceUtility : public testing::Test
{
protected:
    // A failed load returns early and leaves both class pointers null. Nothing is reported here;
    // the assertions in SetUp then fail for each test of the suite.
    static void SetUpTestSuite()
    {
        MonoImage* engine = LoadAssembly(AppendPathName(ManagedFolder(), "HalvoEngine.dll"));
        MonoImage* fixture = LoadAssembly(FixtureAssemblyPath("HalvoBorderScripts.dll"));
        if (engine == nullptr || fixture == nullptr)
            return;
        s_Utility = mono_class_from_name(engine, "HalvoEngine", "StackTraceUtility");
        s_Callee = mono_class_from_name(fixture, "HalvoBorderTests", "Callee");
    }

    // The assertions come first because a fatal failure leaves SetUp before SetProjectFolder would
    // look up a method on a null class.
    void SetUp() override
    {
        ASSERT_NE(nullptr, s_Utility);
        ASSERT_NE(nullptr, s_Callee);
        SetProjectFolder("/project/");
    }

    // Invokes a static managed method, hence the null instance. The args array follows Mono's
    // convention: a value type goes in by address, a reference type as the object pointer itself.
    // The exception pointer must not be null. Its target is cleared right before the invocation,
    // so one variable can serve several calls, but a method that is not found returns null and
    // leaves the target as it was.
    static MonoObject* Call(MonoClass* klass, const char* name, int count, void** args,
                            MonoObject** exception)
    {
        MonoMethod* method = mono_class_get_method_from_name(klass, name, count);
        EXPECT_NE(nullptr, method) << name;
        if (method == nullptr)
            return nullptr;
        *exception = nullptr;
        return mono_runtime_invoke(method, nullptr, args, exception);
    }

    static void SetProjectFolder(const char* folder)
    {
        void* args[] = {ScriptingStringNew(folder)};
        MonoObject* exception = nullptr;
        Call(s_Utility, "SetProjectFolder", 1, args, &exception);
        EXPECT_EQ(nullptr, exception);
    }

    // PostprocessStacktrace's text; "<throws ClassName>" when it raises.
    static std::string Postprocess(const std::string& stack, bool strip)
    {
        mono_bool stripValue = strip;
        void* args[] = {ScriptingStringNew(stack.c_str()), &stripValue};
        MonoObject* exception = nullptr;
        MonoObject* result = Call(s_Utility, "PostprocessStacktrace", 2, args, &exception);
        if (exception != nullptr)
            return "<throws " + ClassFullName(mono_object_get_class(exception)) + ">";
        return ScriptingStringToUTF8(reinterpret_cast<MonoString*>(result));
    }

    static MonoClass* s_Utility;
    static MonoClass* s_Callee;
};
MonoClass* StackTraceUtility::s_Utility = nullptr;
MonoClass* StackTraceUtility::s_Callee = nullptr;

struct PostprocessCase
{
    const char* name;
    std::string stack;
    bool strip;
    std::string result;
};

TEST_F(StackTraceUtility, PostprocessRewritesRuntimeFramesAndStripsEngineFrames)
{
    // Traced through the rewriting: the leading "at" and the [0x0001c] offset go, "in file:line"
    // becomes "(at file:line)", and the folder /project/ set by SetUp is cut from the path. That
    // leaves Assets/Player.cs:12, and a newline ends the frame.
    const std::string script = "  at Game.Player.Update () [0x0001c] in /project/Assets/Player.cs:12 ";
    const std::string scriptOut = "Game.Player.Update () (at Assets/Player.cs:12)\n";
    const std::string system1 =
        "  at System.Collections.Generic.List`1[T].get_Item (System.Int32 index) [0x00009] in "
        "<12b418a7818c4ca0893feeaaf67f1e7f>:0 ";
    const std::string system2 = "  at System.Linq.Enumerable.First (IEnumerable source) [0x00010] in <aa>:0 ";
    // With stripping on, the two system frames shrink to the last one, so system2 vanishes in both
    // of its cases while system1 stays. Ahead of a script frame system1 keeps its name but loses
    // its location; at the end of the stack it keeps both. The Windows path stays whole apart from
    // its separators, because C:/project/ does not begin with the folder /project/.
    const PostprocessCase cases[] = {
        {"only empty lines", "\n\n  \n", true, ""},
        {"a script frame", script, true, scriptOut},
        {"the utility's own frame stops stripping", "HalvoEngine.StackTraceUtility:ExtractStackTrace ()",
         true, ""},
        {"the utility's own frame without stripping", "HalvoEngine.StackTraceUtility:ExtractStackTrace ()",
         false, "HalvoEngine.StackTraceUtility:ExtractStackTrace ()\n"},
        {"the runtime's section lines", script + "\n  --- End of inner exception stack trace ---\n" + script,
         true, scriptOut + scriptOut},
        {"a system frame before a script frame keeps its name", system1 + "\n" + script, true,
         "System.Collections.Generic.List`1[T].get_Item (System.Int32 index)\n" + scriptOut},
        {"two system frames before a script frame", system2 + "\n" + system1 + "\n" + script, true,
         "System.Collections.Generic.List`1[T].get_Item (System.Int32 index)\n" + scriptOut},
        {"two system frames, the second last", system2 + "\n" + system1, true,
         "System.Collections.Generic.List`1[T].get_Item (System.Int32 index) (at "
         "<12b418a7818c4ca0893feeaaf67f1e7f>:0)\n"},
        {"system frames kept without stripping", system1 + "\n" + script, false,
         "System.Collections.Generic.List`1[T].get_Item (System.Int32 index) (at "
         "<12b418a7818c4ca0893feeaaf67f1e7f>:0)\n" +
             scriptOut},
        {"native wrappers", "  at (wrapper managed-to-native) System.Object.GetType()\n" + script, true,
         scriptOut},
        {"Windows separators", "  at Game.Door.Open () [0x00000] in C:\\project\\Assets\\Door.cs:7 ", true,
         "Game.Door.Open () (at C:/project/Assets/Door.cs:7)\n"},
        {"an unknown file", "  at Game.Door.Open () [0x00000] in <filename unknown>:0 ", false,
         "Game.Door.Open () \n"},
        {"a formatted frame passes", "Game.Door:Open () (at Assets/Door.cs:7)", true,
         "Game.Door:Open () (at Assets/Door.cs:7)\n"},
    };
    for (const PostprocessCase& c : cases)
        EXPECT_EQ(c.result, Postprocess(c.stack, c.strip)) << c.name;
}

TEST_F(StackTraceUtility, AnEmptyProjectFolderCutsNothingFromTheFileNames)
{
    // A new folder takes effect on the next call: the same frame gives /x/A.cs while the folder is
    // empty and A.cs once it is /x/.
    SetProjectFolder("");
    EXPECT_EQ("Game.A.B () (at /x/A.cs:1)\n", Postprocess("  at Game.A.B () [0x0] in /x/A.cs:1", true));
    EXPECT_EQ("", Postprocess("\n", true));
    SetProjectFolder("/x/");
    EXPECT_EQ("Game.A.B () (at A.cs:1)\n", Postprocess("  at Game.A.B () [0x0] in /x/A.cs:1", true));
}

TEST_F(StackTraceUtility, ExceptionTextHoldsTheInnermostMessageAndEveryStack)
{
    MonoObject* exception = nullptr;
    // Nested returns the exception object as its result instead of throwing it, so exception stays
    // null while nested is set.
    MonoObject* nested = Call(s_Callee, "Nested", 0, nullptr, &exception);
    ASSERT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, nested);

    MonoString* message = nullptr;
    MonoString* stack = nullptr;
    // The callee fills message and stack, so the addresses of the two pointers are passed, whereas
    // nested goes in as the object itself.
    void* args[] = {nested, &message, &stack};
    Call(s_Utility, "ExtractStringFromExceptionInternal", 3, args, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ("InvalidOperationException: innermost", ScriptingStringToUTF8(message));
    const std::string trace = ScriptingStringToUTF8(stack);
    // The wrapping exceptions follow from the inside out, each under a line with its class name
    // and message, so middle has to be found before outer.
    const size_t middle = trace.find("Rethrow as ArgumentException: middle\n");
    const size_t outer = trace.find("Rethrow as Exception: outer\n");
    ASSERT_NE(std::string::npos, middle) << trace;
    ASSERT_NE(std::string::npos, outer) << trace;
    EXPECT_LT(middle, outer);
    // The innermost stack comes first.
    EXPECT_EQ(0u, trace.find("  at HalvoBorderTests.Callee.Nested ()")) << trace;

    // Null and an object of another type, here a string, must raise the same exception class. The
    // casts give the braced list a single element type.
    for (MonoObject* bad :
         {static_cast<MonoObject*>(nullptr), reinterpret_cast<MonoObject*>(ScriptingStringNew("x"))})
    {
        void* badArgs[] = {bad, &message, &stack};
        Call(s_Utility, "ExtractStringFromExceptionInternal", 3, badArgs, &exception);
        ASSERT_NE(nullptr, exception);
        EXPECT_EQ("System.ArgumentException", ClassFullName(mono_object_get_class(exception)));
    }
}

TEST_F(StackTraceUtility, CurrentStackIsFormattedByTypeMemberAndParameters)
{
    struct
    {
        const char* method;
        int count;
        // Expected at position 0, so the called method's own frame must lead the text, with no
        // frame of the extraction above it. The member follows a colon and the parameter types are
        // short names, unlike the runtime's form checked in the previous test.
        const char* firstFrame;
    } cases[] = {
        {"WhereAmI", 2, "HalvoBorderTests.Callee:WhereAmI (Int32, String)"},
        {"Here", 0, "HalvoBorderTests.Callee:Here ()"},
    };
    for (const auto& c : cases)
    {
        int number = 3;
        void* args[] = {&number, ScriptingStringNew("b")};
        MonoObject* exception = nullptr;
        MonoObject* text = Call(s_Callee, c.method, c.count, c.count != 0 ? args : nullptr, &exception);
        ASSERT_EQ(nullptr, exception);
        const std::string stack = ScriptingStringToUTF8(reinterpret_cast<MonoString*>(text));
        EXPECT_EQ(0u, stack.find(c.firstFrame)) << stack;
        EXPECT_EQ('\n', stack.back()) << stack;
    }
}
} // namespace
