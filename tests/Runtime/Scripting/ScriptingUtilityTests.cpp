/*
 * Runs the engine's script string, exception and array helpers against a live Mono runtime and
 * checks what managed code sees of them. The suite starts the runtime once, registers two native
 * functions as internal calls and loads the managed fixture assembly. Tests either call the
 * helpers directly or go through a static managed method, which calls back into those natives and
 * returns what it got or caught. A counter shared with the interposed conversion function shows
 * whether the engine took its own path or the runtime's, and it is zeroed before each test.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/object.h>
#include <mono/utils/mono-error.h>

#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

// Counts the runtime conversions the engine's code asks for: this definition wins over the runtime
// library's for calls from the engine, and forwards to it.
static int gRuntimeConversions = 0;
// C linkage keeps the name unmangled, so it matches the symbol the dynamic linker looks up for the
// runtime's function.
extern "C" char* mono_string_to_utf8_checked(MonoString* string, MonoError* error)
{
    typedef char* (*Conversion)(MonoString*, MonoError*);
    // RTLD_NEXT starts the search after this module; a plain call by name would land here again
    // and recurse without end. The static local makes the lookup happen once.
    static Conversion next = reinterpret_cast<Conversion>(dlsym(RTLD_NEXT, "mono_string_to_utf8_checked"));
    // Counted before forwarding, so a conversion that ends in an error counts as well. The lone
    // surrogate test relies on that.
    ++gRuntimeConversions;
    return next(string, error);
}

namespace
{
using namespace ScriptingTestRuntime;

MonoString* StringFromUnits(const std::vector<uint16_t>& units)
{
    return mono_string_new_utf16(mono_domain_get(), units.data(), static_cast<int32_t>(units.size()));
}

// Widens each char to one unit, so the input must stay ASCII: where char is signed, a byte above
// 127 would turn into 0xFFxx.
std::vector<uint16_t> Units(const std::string& ascii)
{
    return std::vector<uint16_t>(ascii.begin(), ascii.end());
}

// Natives the fixture scripts call.
MonoString* RoundTrip(MonoString* text)
{
    // For text holding a lone surrogate this conversion raises an exception, which the managed
    // caller receives in place of the returned string.
    std::string utf8 = ScriptingStringToUTF8(text);
    return ScriptingStringNewFromStdString(utf8);
}

// Picks one raiser by kind and hands it a message of the given length. A kind outside 0 to 6
// raises nothing and just returns 7.
int Raise(int kind, int length)
{
    // Built before the switch, so length must not be negative even for kind 0, which ignores the
    // text: a negative value would become a huge size_t.
    const std::string text(static_cast<size_t>(length), 'x');
    switch (kind)
    {
    case 0:
        ThrowScriptNullReference();
        break;
    case 1:
        ThrowScriptNullArgument("%s", text.c_str());
        break;
    case 2:
        ThrowScriptOutOfRange("%s", text.c_str());
        break;
    case 3:
        ThrowScriptSecurityError("%s", text.c_str());
        break;
    case 4:
        ThrowScriptEngineError("%s", text.c_str());
        break;
    case 5:
        ThrowScriptSystemError("InvalidOperationException", "%s", text.c_str());
        break;
    case 6:
        ThrowScriptException("HalvoBorderTests", "NoSuchException", "%s", text.c_str());
        break;
    }
    return 7;
}

class ScriptingUtility : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Leaves s_Image null when the runtime doesn't start, which SetUp then turns into a
        // failure of each test.
        if (Start() == nullptr)
            return;
        // The name has the form Namespace.Class::Method and gives no signature. It must match the
        // managed extern declaration, and be registered before a script first calls it.
        mono_add_internal_call("HalvoBorderTests.StringBorder::RoundTrip",
                               reinterpret_cast<void*>(RoundTrip));
        mono_add_internal_call("HalvoBorderTests.StringBorder::Raise", reinterpret_cast<void*>(Raise));
        LoadAssembly(AppendPathName(ManagedFolder(), "HalvoEngine.dll"));
        s_Image = LoadAssembly(FixtureAssemblyPath("HalvoBorderScripts.dll"));
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so tests may use s_Image
        // without checking it.
        ASSERT_NE(nullptr, s_Image);
        gRuntimeConversions = 0;
    }

    // Calls a static fixture method; the test fails on an exception escaping it.
    MonoObject* CallFixture(const char* name, void** args, int count)
    {
        MonoClass* klass = mono_class_from_name(s_Image, "HalvoBorderTests", "StringBorder");
        // Looked up by name and parameter count, so count must equal the number of entries in
        // args.
        MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, name, count) : nullptr;
        if (method == nullptr)
        {
            // ASSERT macros need a function returning void; this one returns a pointer, so it
            // records the failure and hands back null for the caller to check.
            ADD_FAILURE() << "no fixture method " << name;
            return nullptr;
        }
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
        // The streamed message is evaluated only when the expectation fails, so ExceptionMessage
        // isn't called with the null of a normal run.
        EXPECT_EQ(nullptr, exception) << ExceptionMessage(exception);
        return result;
    }

    static MonoImage* s_Image;
};
MonoImage* ScriptingUtility::s_Image = nullptr;

struct ConversionCase
{
    const char* name;
    std::vector<uint16_t> units;
    std::string utf8;
    // Expected calls into the runtime's converter for this one string. The lossy test checks the
    // total after its loop instead.
    int runtimeConversions;
};

TEST_F(ScriptingUtility, ManagedToUTF8CopiesShortASCIIAndConvertsTheRest)
{
    // 255 ASCII units plus one wide unit make 256, which fits the short limit. Only the last unit
    // forces the runtime conversion, so a scan that stopped early would show up here.
    std::vector<uint16_t> lastUnitWide = Units(std::string(255, 'q'));
    lastUnitWide.push_back(0xE9);
    // The direct copy covers up to 256 units that are all below 128: 256 letters need no runtime
    // call, 257 need one, and the single unit 0x80 needs one too. A zero unit counts as ASCII and
    // doesn't end the text, hence the expected strings with explicit lengths.
    const ConversionCase cases[] = {
        {"empty", {}, "", 0},
        {"short name", Units("Player"), "Player", 0},
        {"256 ASCII units", Units(std::string(256, 'a')), std::string(256, 'a'), 0},
        {"257 ASCII units", Units(std::string(257, 'a')), std::string(257, 'a'), 1},
        {"a two-byte unit", {'c', 'a', 'f', 0xE9}, "caf\xC3\xA9", 1},
        {"a three-byte unit", {0x20AC}, "\xE2\x82\xAC", 1},
        {"unit 128", {0x80}, "\xC2\x80", 1},
        {"a surrogate pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80", 1},
        {"256 units, the last wide", lastUnitWide, std::string(255, 'q') + "\xC3\xA9", 1},
        {"a zero unit, short", {'a', 0, 'b'}, std::string("a\0b", 3), 0},
        {"a zero unit, converted", {0xE9, 0, 'b'}, std::string("\xC3\xA9\0b", 4), 1},
    };
    for (const ConversionCase& c : cases)
    {
        // Reset for each case, so the count checked below belongs to this string alone.
        gRuntimeConversions = 0;
        EXPECT_EQ(c.utf8, ScriptingStringToUTF8(StringFromUnits(c.units))) << c.name;
        EXPECT_EQ(c.runtimeConversions, gRuntimeConversions) << c.name;
    }
    EXPECT_EQ("", ScriptingStringToUTF8(nullptr));

    // The form that fills a caller's string reuses its storage.
    std::string reused(300, 'z');
    // Starting from 300 characters shows that the old text is replaced, with no tail left behind
    // the three new ones.
    ScriptingStringToUTF8(StringFromUnits(Units("Tag")), reused);
    EXPECT_EQ("Tag", reused);
    ScriptingStringToUTF8(nullptr, reused);
    EXPECT_EQ("", reused);
}

TEST_F(ScriptingUtility, LossyConversionReplacesWhatIsNoUTF16)
{
    // A surrogate without its partner becomes U+FFFD, bytes EF BF BD, and the units around it
    // survive: 'a', 0xD83D, 'b' gives five bytes. A valid pair still combines, 0xD83D 0xDE00 into
    // U+1F600.
    const ConversionCase cases[] = {
        {"ASCII", Units("Player"), "Player", 0},
        {"a pair", {'a', 0xD83D, 0xDE00}, "a\xF0\x9F\x98\x80", 0},
        {"a lone high surrogate",
         {'a', 0xD83D, 'b'},
         "a\xEF\xBF\xBD"
         "b",
         0},
        {"a lone low surrogate", {0xDE00}, "\xEF\xBF\xBD", 0},
        {"a high surrogate at the end", {'z', 0xD800}, "z\xEF\xBF\xBD", 0},
        {"two- and three-byte units", {0xE9, 0x20AC}, "\xC3\xA9\xE2\x82\xAC", 0},
    };
    for (const ConversionCase& c : cases)
        EXPECT_EQ(c.utf8, ScriptingStringToUTF8Lossy(StringFromUnits(c.units))) << c.name;
    EXPECT_EQ("", ScriptingStringToUTF8Lossy(nullptr));
    // Holds for the whole table: the lossy form doesn't go through the runtime's converter, even
    // for non-ASCII text.
    EXPECT_EQ(0, gRuntimeConversions);
}

TEST_F(ScriptingUtility, StringArgumentReportsItsLengthInUnits)
{
    ScriptingStringArg arg{StringFromUnits({'a', 0x20AC, 'b'})};
    // Three units, though the UTF-8 form below takes five bytes, since 0x20AC alone needs three.
    EXPECT_EQ(3, arg.Length());
    // The literal is split because a hex escape takes every hex digit that follows, and 'b' is
    // one.
    EXPECT_EQ("a\xE2\x82\xAC"
              "b",
              arg.ToUTF8());
    EXPECT_FALSE(arg.IsNull());
    ScriptingStringArg none{nullptr};
    EXPECT_EQ(0, none.Length());
    EXPECT_EQ("", none.ToUTF8());
    EXPECT_TRUE(none.IsNull());
}

struct NewStringCase
{
    const char* name;
    std::string bytes;
    std::vector<uint16_t> units; // empty when the bytes are refused
};

TEST_F(ScriptingUtility, NewStringsAreNeverNullAndRefuseInvalidUTF8)
{
    // One bad sequence refuses the whole text, so "ab\xC3" yields an empty string and not "ab".
    // The last three decode to forbidden values: C0 AF is '/' (0x2F) in two bytes, ED A0 80 is the
    // surrogate 0xD800, and F4 90 80 80 is 0x110000, one past the Unicode limit.
    const NewStringCase cases[] = {
        {"ASCII", "Main Camera", Units("Main Camera")},
        {"two-byte", "\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
        {"four-byte", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"truncated sequence", "ab\xC3", {}},
        {"stray continuation byte", "\x80x", {}},
        {"byte 0xFF", "a\xFF", {}},
        {"overlong slash", "\xC0\xAF", {}},
        {"encoded surrogate", "\xED\xA0\x80", {}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {}},
    };
    for (const NewStringCase& c : cases)
    {
        // The three ways of making a string must agree. The first stops at a zero byte, so no case
        // in the table contains one.
        MonoString* fromText = ScriptingStringNew(c.bytes.c_str());
        MonoString* fromEngineString = ScriptingStringNewFromStdString(c.bytes);
        MonoString* fromBytes = ScriptingStringNewWithLength(c.bytes.data(), c.bytes.size());
        for (MonoString* made : {fromText, fromEngineString, fromBytes})
        {
            ASSERT_NE(nullptr, made) << c.name;
            std::vector<uint16_t> units(mono_string_chars(made),
                                        mono_string_chars(made) + mono_string_length(made));
            EXPECT_EQ(c.units, units) << c.name;
        }
    }
    // A null source gives an empty string, even when the count claims three bytes.
    for (MonoString* made : {ScriptingStringNew(nullptr), ScriptingStringNewWithLength(nullptr, 3),
                             ScriptingStringNewFromUTF16(nullptr)})
    {
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(0, mono_string_length(made));
    }

    // A counted text may hold a zero byte and stops at its count.
    MonoString* counted = ScriptingStringNewWithLength("a\0bcd", 3);
    // Five characters are in the literal, but the count of 3 keeps 'a', the zero and 'b'.
    EXPECT_EQ(3, mono_string_length(counted));
    EXPECT_EQ(0, mono_string_chars(counted)[1]);

    // This form takes no count; the zero unit ends the text after two units.
    const uint16_t utf16[] = {'H', 0xE9, 0};
    MonoString* fromUTF16 = ScriptingStringNewFromUTF16(utf16);
    EXPECT_EQ("H\xC3\xA9", ScriptingStringToUTF8(fromUTF16));
}

TEST_F(ScriptingUtility, LoneSurrogateReachesTheCallerAsTheConversionException)
{
    MonoObject* lone = CallFixture("LoneSurrogate", nullptr, 0);
    ASSERT_NE(nullptr, lone);
    // A reference argument is passed as the object pointer itself, unlike the integers in the
    // raise tests, which are passed by address.
    void* args[] = {lone};
    MonoObject* result = CallFixture("RoundTripCatching", args, 1);
    ASSERT_NE(nullptr, result);
    // The managed method catches the exception and returns it as its result, so the class of the
    // result tells which way the call went.
    EXPECT_EQ("System.ArgumentException", ClassFullName(mono_object_get_class(result)));
    EXPECT_EQ(1, gRuntimeConversions);

    // A convertible string comes back whole through the same native, with nothing left pending.
    void* fine[] = {ScriptingStringNew("tag \xE2\x82\xAC")};
    MonoObject* same = CallFixture("RoundTripCatching", fine, 1);
    ASSERT_NE(nullptr, same);
    EXPECT_EQ("System.String", ClassFullName(mono_object_get_class(same)));
    EXPECT_EQ("tag \xE2\x82\xAC", ScriptingStringToUTF8(reinterpret_cast<MonoString*>(same)));
}

struct RaiseCase
{
    int kind;
    int length;
    const char* exceptionClass;
    size_t messageLength;
};

TEST_F(ScriptingUtility, RaisersLeaveTheirExceptionPendingForTheManagedCaller)
{
    // Kind 1, the null argument raiser, also arrives as NullReferenceException. Kind 0 takes no
    // text, so its message is empty despite the length of 40. Kind 4 shows the message limit: 5119
    // characters pass whole, while 6000 are cut to 5119.
    const RaiseCase cases[] = {
        {0, 40, "System.NullReferenceException", 0},    {1, 12, "System.NullReferenceException", 12},
        {2, 12, "System.IndexOutOfRangeException", 12}, {3, 12, "System.Security.SecurityException", 12},
        {4, 6000, "HalvoEngine.HalvoException", 5119},  {4, 5119, "HalvoEngine.HalvoException", 5119},
        {4, 30, "HalvoEngine.HalvoException", 30},      {5, 8, "System.InvalidOperationException", 8},
    };
    for (const RaiseCase& c : cases)
    {
        // Value type arguments go to mono_runtime_invoke as addresses, and the case is const, so
        // the numbers are copied into locals that outlive the call.
        int kind = c.kind;
        int length = c.length;
        void* args[] = {&kind, &length};
        MonoObject* result = CallFixture("RaiseCatching", args, 2);
        ASSERT_NE(nullptr, result) << c.exceptionClass;
        EXPECT_EQ(c.exceptionClass, ClassFullName(mono_object_get_class(result))) << "kind " << c.kind;
        std::string message = ExceptionMessage(result);
        EXPECT_EQ(std::string(c.messageLength, 'x'), message) << "kind " << c.kind;
    }
}

TEST_F(ScriptingUtility, RaisingAnAbsentClassLogsAndRaisesTheRootException)
{
    // Must exist before the call, so that the message logged during the raise is captured.
    LogCapture capture;
    int kind = 6;
    int length = 5;
    void* args[] = {&kind, &length};
    MonoObject* result = CallFixture("RaiseCatching", args, 2);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ("System.Exception", ClassFullName(mono_object_get_class(result)));
    // The fallback to System.Exception changes the class only; the caller's text is kept.
    EXPECT_EQ("xxxxx", ExceptionMessage(result));
    EXPECT_EQ(1u, capture.CountMessages("Unable to find type HalvoBorderTests.NoSuchException"));
}

// The log callback is a plain function with no context argument, so it leaves what it received in
// these globals for the test to read.
int gReportedMode = 0;
int gReportedInstanceID = 0;
std::string gReportedFile;
int gReportedLine = 0;
void RecordReport(const std::string&, std::string&, std::string&, int, std::string& file, int& line, int mode,
                  int instanceID)
{
    gReportedMode = mode;
    gReportedInstanceID = instanceID;
    gReportedFile = file;
    gReportedLine = line;
}

// Without a script manager there is no scripts' description of the exception: class and message.
TEST_F(ScriptingUtility, ExceptionReportWithoutTheManagerNamesClassAndMessage)
{
    MonoException* exception =
        mono_exception_from_name_msg(mono_get_corlib(), "System", "InvalidOperationException", "boom");
    LogCapture capture;
    SetLogEntryCallback(RecordReport);
    ReportScriptException(exception, 31, "Prefix: ");
    // A null exception must add no entry; the count of one below covers both calls.
    ReportScriptException(nullptr, 31, "");
    // Removed before the first assertion, because a failing ASSERT returns at once and would leave
    // the callback installed for later tests.
    SetLogEntryCallback(nullptr);
    ASSERT_EQ(1u, capture.Entries().size());
    // The prefix comes first, then the class name without its namespace, then the message.
    EXPECT_EQ("Prefix: InvalidOperationException: boom", capture.Entries()[0].message);
    EXPECT_EQ(kLogTypeException, capture.Entries()[0].type);
    EXPECT_EQ(131332, gReportedMode);
    EXPECT_EQ(31, gReportedInstanceID);
    // The exception was created but never thrown, so it has no stack trace to take a file or line
    // from.
    EXPECT_EQ("", gReportedFile);
    EXPECT_EQ(-1, gReportedLine);
}

TEST_F(ScriptingUtility, ArraysAreFilledThroughElementAddressesAndBarriers)
{
    EXPECT_EQ(nullptr, CreateScriptingArray(nullptr, 3));
    EXPECT_EQ(0u, GetScriptingArraySize(nullptr));

    // A negative number and one that reaches into the top byte show that all four bytes of each
    // element are copied.
    const int values[] = {3, -1, 77, 1 << 30};
    MonoArray* ints = CreateScriptingArrayFromValues(mono_get_int32_class(), values, sizeof(int), 4);
    ASSERT_EQ(4u, GetScriptingArraySize(ints));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(values[i], GetScriptingArrayStart<int>(ints)[i]);
    // With a count of zero the source pointer may be null.
    EXPECT_EQ(0u,
              GetScriptingArraySize(CreateScriptingArrayFromValues(mono_get_int32_class(), nullptr, 4, 0)));

    MonoArray* strings = CreateScriptingArray(mono_get_string_class(), 3);
    ASSERT_EQ(3u, GetScriptingArraySize(strings));
    // References are stored through the setter and not by a raw write, because a generational
    // collector has to be told of references written into heap objects.
    SetScriptingArrayObjectElement(strings, 0, reinterpret_cast<MonoObject*>(ScriptingStringNew("zero")));
    SetScriptingArrayObjectElement(strings, 2, reinterpret_cast<MonoObject*>(ScriptingStringNew("two")));
    EXPECT_EQ("zero", ScriptingStringToUTF8(
                          reinterpret_cast<MonoString*>(GetScriptingArrayObjectElement(strings, 0))));
    // Slot 1 was never written; a new reference array starts out with nulls.
    EXPECT_EQ(nullptr, GetScriptingArrayObjectElement(strings, 1));
    EXPECT_EQ("two", ScriptingStringToUTF8(
                         reinterpret_cast<MonoString*>(GetScriptingArrayObjectElement(strings, 2))));

    // A value element that holds a reference: the engine's cache index record (name, bytes, expiry).
    MonoImage* engine = LoadAssembly(AppendPathName(ManagedFolder(), "HalvoEngine.dll"));
    MonoClass* cacheIndex = mono_class_from_name(engine, "HalvoEngine", "CacheIndex");
    ASSERT_NE(nullptr, cacheIndex);
    MonoArray* records = CreateScriptingArray(cacheIndex, 2);
    MonoClassField* nameField = mono_class_get_field_from_name(cacheIndex, "name");
    MonoClassField* bytesField = mono_class_get_field_from_name(cacheIndex, "bytesUsed");
    ASSERT_NE(nullptr, nameField);
    ASSERT_NE(nullptr, bytesField);
    // Field offsets of a value type count from the boxed object's start.
    const int header = static_cast<int>(sizeof(MonoObject));
    // The unboxed size with padding, which is also the distance between elements. The buffer is
    // zeroed, so fields not set below are stored as zero.
    int elementSize = mono_class_array_element_size(cacheIndex);
    std::vector<char> record(static_cast<size_t>(elementSize), 0);
    MonoString* name = ScriptingStringNew("level1.assetbundle");
    // Copies the reference, not the characters: the record holds a pointer to the managed string.
    memcpy(record.data() + mono_field_get_offset(nameField) - header, &name, sizeof(name));
    int bytes = 4096;
    memcpy(record.data() + mono_field_get_offset(bytesField) - header, &bytes, sizeof(bytes));
    // The element contains a reference, so the copy into the array needs the collector's barrier,
    // as a single object store does.
    SetScriptingArrayValueElement(records, 1, record.data());

    // Reads the element back through its address in the array, with the same header adjustment, to
    // show that both the reference and the plain integer arrived at index 1.
    char* stored = static_cast<char*>(GetScriptingArrayElementAddress(records, elementSize, 1));
    MonoString* storedName = nullptr;
    memcpy(&storedName, stored + mono_field_get_offset(nameField) - header, sizeof(storedName));
    EXPECT_EQ("level1.assetbundle", ScriptingStringToUTF8(storedName));
    int storedBytes = 0;
    memcpy(&storedBytes, stored + mono_field_get_offset(bytesField) - header, sizeof(storedBytes));
    EXPECT_EQ(4096, storedBytes);
}
} // namespace
