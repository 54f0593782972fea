/*
 * Calls managed methods from native code and turns the exceptions they throw into log entries.
 * ScriptingArguments gathers the parameters, and ScriptingInvocation pairs them with a method and
 * a target object and passes them to the Mono runtime. Thrown exceptions go on to one Report
 * routine, which fetches message and stack trace through a managed helper, trims frames according
 * to where the exception was caught, and picks the file and line the log entry points at. The
 * static helpers at the end do the same for callers holding just a Mono method, a class or a name.
 * Arguments must be added before the invoke, and Check, where wanted, comes between the two.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The text belongs to the runtime's metadata, so callers must not free it. The method must not be
// null.
const char* MethodName(ScriptingMethod* method)
{
    return mono_method_get_name(method->monoMethod);
}

int MethodParameterCount(MonoMethod* method)
{
    // The signature's count leaves out the instance itself, so an instance method taking one int
    // counts 1. A method without a signature counts as taking none.
    MonoMethodSignature* signature = mono_method_signature(method);
    return signature != nullptr ? static_cast<int>(mono_signature_get_param_count(signature)) : 0;
}

ScriptingMethodRegistry* GetMethodRegistry()
{
    // Null while there is no MonoManager; the constructors then leave their method null, and the
    // failure is logged at the call.
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetScriptingMethodRegistry() : nullptr;
}

// The first frame reference "(at file:line" at or after from; file with forward slashes.
bool FindFrameReference(const std::string& stack, size_t from, std::string& file, int& line, size_t& next)
{
    static const char kOpening[] = "(at ";
    size_t at = stack.find(kOpening, from);
    if (at == std::string::npos)
        return false;
    // The array's size includes the terminating zero, hence the 1 taken off: the path starts 4
    // characters after the match.
    size_t start = at + sizeof(kOpening) - 1;
    size_t colon = stack.find(':', start);
    if (colon == std::string::npos)
        return false;
    file = stack.substr(start, colon - start);
    for (char& c : file)
        if (c == '\\')
            c = '/';
    // Parsing stops at the first character that is not a digit, so the closing bracket needs no
    // handling.
    line = atoi(stack.c_str() + colon + 1);
    next = colon + 1;
    return true;
}

// Where the log entry points: the first frame, or when that lies outside the project (an absolute
// path elsewhere), the first later frame with a path relative to the project.
void FindReportedFrame(const std::string& stack, std::string& file, int& line)
{
    size_t next = 0;
    // Without any frame reference the caller's initial values stand, which Report sets to an empty
    // file and line -1.
    if (!FindFrameReference(stack, 0, file, line, next))
        return;
    const std::string& project = GetProjectFolder();
    // A relative path or one below the project folder is already the wanted frame, so the search
    // ends here.
    if (file.empty() || file[0] != '/' || file.compare(0, project.size(), project) == 0)
        return;
    std::string laterFile;
    int laterLine = -1;
    while (FindFrameReference(stack, next, laterFile, laterLine, next))
    {
        // When no later frame is relative, the loop runs out and the first frame, though outside
        // the project, stays the answer.
        if (laterFile.empty() || laterFile[0] != '/')
        {
            file = laterFile;
            line = laterLine;
            return;
        }
    }
}

std::string ClassNameOf(MonoObject* object)
{
    // The object must not be null, as its class is read from the object itself.
    MonoClass* klass = mono_object_get_class(object);
    return klass != nullptr ? mono_class_get_name(klass) : "";
}

// The message when the scripts' own description of exceptions is not there: "Class: Message".
std::string DescribeWithoutScripts(MonoObject* exception)
{
    std::string text = ClassNameOf(exception);
    MonoProperty* property = mono_class_get_property_from_name(mono_object_get_class(exception), "Message");
    if (property == nullptr)
        return text;
    MonoObject* inner = nullptr;
    // The getter is managed code and may throw itself. The exception is caught in inner and
    // dropped, and the text stays the bare class name.
    MonoObject* message = mono_property_get_value(property, exception, nullptr, &inner);
    if (inner == nullptr && message != nullptr)
    {
        std::string utf8 = ScriptingStringToUTF8Lossy(reinterpret_cast<MonoString*>(message));
        if (!utf8.empty())
            text += ": " + utf8;
    }
    return text;
}

// The callback that InstallScriptExceptionReport hands over. Exceptions arriving this way are
// treated as caught by the runtime's invoke, so no frames are trimmed.
void ReportThroughInvocation(MonoException* exception, int contextInstanceID, const std::string& prefix)
{
    ReportScriptException(exception, contextInstanceID, prefix);
}
} // namespace

// Arguments

ScriptingArguments::ScriptingArguments() : count(0)
{
    memset(values, 0, sizeof(values));
    memset(arguments, 0, sizeof(arguments));
    memset(types, 0, sizeof(types));
}

// Assignment overwrites all three arrays and the count, so nothing needs clearing first.
ScriptingArguments::ScriptingArguments(const ScriptingArguments& other)
{
    *this = other;
}

ScriptingArguments& ScriptingArguments::operator=(const ScriptingArguments& other)
{
    memcpy(values, other.values, sizeof(values));
    // For bools, ints and floats these pointers still lead into the other block until they are set
    // anew below.
    memcpy(arguments, other.arguments, sizeof(arguments));
    memcpy(types, other.types, sizeof(types));
    count = other.count;
    // Value slots point into this block, not the one copied from.
    PointValueSlots();
    return *this;
}

// Returns the new count. When the block is full the count comes back unchanged, which is how a
// caller can tell that the argument was refused.
int ScriptingArguments::Add(int type, int value, void* object)
{
    if (count >= kMaxArguments)
    {
        ErrorString("A script call takes at most 10 arguments; the argument was not added");
        return count;
    }
    values[count] = value;
    types[count] = type;
    // The runtime's invoke takes value types by address and references as the object pointer
    // itself. Numbers therefore live in values, with the argument pointing at their slot.
    if (type == kArgumentBool || type == kArgumentInt || type == kArgumentFloat)
        arguments[count] = &values[count];
    else
        arguments[count] = object;
    return ++count;
}

int ScriptingArguments::AddBool(bool value)
{
    return Add(kArgumentBool, value ? 1 : 0, nullptr);
}

int ScriptingArguments::AddInt(int value)
{
    return Add(kArgumentInt, value, nullptr);
}

int ScriptingArguments::AddFloat(float value)
{
    int bits;
    // The float's bits are kept as they are, without conversion: 1.0f is stored as 0x3F800000, not
    // as 1.
    memcpy(&bits, &value, sizeof(bits));
    return Add(kArgumentFloat, bits, nullptr);
}

int ScriptingArguments::AddString(const char* text)
{
    // Tested before the string is made, so a full block costs no managed allocation; Add then logs
    // the refusal.
    if (count >= kMaxArguments)
        return Add(kArgumentString, 0, nullptr);
    return Add(kArgumentString, 0, ScriptingStringNew(text));
}

int ScriptingArguments::AddObject(MonoObject* object)
{
    return Add(kArgumentObject, 0, object);
}

int ScriptingArguments::AddArray(MonoArray* array)
{
    return Add(kArgumentArray, 0, array);
}

void ScriptingArguments::AdjustCountToMethod(MonoMethod* method)
{
    if (method == nullptr)
        return;
    // Surplus arguments are cut from the end: with three added and a method taking one, the first
    // remains. Too few are left as they are, for MatchesMethod to turn down.
    int parameters = MethodParameterCount(method);
    if (count > parameters)
        count = parameters;
}

// The count must agree exactly. Classes are compared just for non-null object arguments; strings,
// arrays, numbers and nulls pass on the count alone.
bool ScriptingArguments::MatchesMethod(MonoMethod* method) const
{
    if (method == nullptr)
        return false;
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr || static_cast<int>(mono_signature_get_param_count(signature)) != count)
        return false;
    void* iterator = nullptr;
    for (int i = 0; i < count; ++i)
    {
        // The iterator has to advance for each argument, also for those not compared, or later
        // arguments would be held against the wrong parameter. That is why this comes before the
        // skip.
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        if (types[i] != kArgumentObject || arguments[i] == nullptr || parameter == nullptr)
            continue;
        MonoClass* parameterClass = mono_class_from_mono_type(parameter);
        MonoClass* argumentClass = mono_object_get_class(static_cast<MonoObject*>(arguments[i]));
        if (argumentClass != parameterClass &&
            !mono_class_is_subclass_of(argumentClass, parameterClass, false))
            return false;
    }
    return true;
}

// Can be repeated at will, as it derives the pointers from types and count alone. Object, string
// and array entries are left as they were added.
void ScriptingArguments::PointValueSlots()
{
    for (int i = 0; i < count; ++i)
        if (types[i] == kArgumentBool || types[i] == kArgumentInt || types[i] == kArgumentFloat)
            arguments[i] = &values[i];
}

// The returned array is this object's own, so it is valid no longer than the object and changes
// with later additions.
void** ScriptingArguments::InArgs()
{
    PointValueSlots();
    return arguments;
}

// Invocation

ScriptingInvocation::ScriptingInvocation()
    : method(nullptr), object(nullptr), logContext(nullptr), logException(true)
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingMethod* method_) : ScriptingInvocation()
{
    // The method is set in the body because a constructor that delegates cannot also initialise
    // members.
    method = method_;
}

ScriptingInvocation::ScriptingInvocation(MonoClass* klass, const char* methodName) : ScriptingInvocation()
{
    // A failed lookup is not reported here: method stays null, and Check or InvokeWithException
    // logs it.
    ScriptingMethodRegistry* registry = GetMethodRegistry();
    if (registry != nullptr && klass != nullptr && methodName != nullptr)
        method = registry->GetMethod(klass, methodName, kScriptingMethodAny);
}

ScriptingInvocation::ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName)
    : ScriptingInvocation()
{
    ScriptingMethodRegistry* registry = GetMethodRegistry();
    if (registry != nullptr && nameSpace != nullptr && className != nullptr && methodName != nullptr)
        method = registry->GetMethod(nameSpace, className, methodName, kScriptingMethodAny);
}

void ScriptingInvocation::AdjustArgumentsToMatchMethod()
{
    // Meant to run after the arguments are added and before Check, which demands an exact count.
    if (method != nullptr)
        arguments.AdjustCountToMethod(method->monoMethod);
}

int ScriptingInvocation::LogContextInstanceID() const
{
    // An id of 0 stands for no context object.
    return logContext != nullptr ? logContext->GetInstanceID() : 0;
}

bool ScriptingInvocation::Check()
{
    // This test comes first because the following ones read the method.
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return false;
    }
    if (method->isInstance && object == nullptr)
    {
        // The message's wording is the engine's established text.
        std::string message = std::string("Failed to call instance function ") + MethodName(method) +
                              " because the no object was provided";
        ErrorStringObject(message, LogContextInstanceID());
        return false;
    }
    // With a static method, the target object must be null, the reverse of the rule above.
    if (!method->isInstance && object != nullptr)
    {
        std::string message = std::string("Failed to call static function ") + MethodName(method) +
                              " because an object was provided";
        ErrorStringObject(message, LogContextInstanceID());
        return false;
    }
    // The arguments are compared last, once method and target are known to fit together.
    return arguments.MatchesMethod(method->monoMethod);
}

MonoObject* ScriptingInvocation::InvokeWithException(MonoException** exception)
{
    // Cleared before anything can return, so the caller reads null on each path where nothing was
    // thrown.
    if (exception != nullptr)
        *exception = nullptr;
    // Tested here as well, since Invoke and InvokeReturningBool come this way without Check.
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return nullptr;
    }
    // Taken before the call, which may destroy the context object.
    const int contextInstanceID = LogContextInstanceID();
    // Always an out-parameter: without one the runtime ends the process on a managed exception.
    MonoObject* thrown = nullptr;
    // Null is also what a void method or one returning null gives, so a caller who must tell these
    // from a failure has to look at the exception.
    MonoObject* result = mono_runtime_invoke(method->monoMethod, object, arguments.InArgs(), &thrown);
    if (thrown == nullptr)
        return result;
    if (exception != nullptr)
        *exception = reinterpret_cast<MonoException*>(thrown);
    // With logException off, the out-parameter is the one trace of the failure, so such callers
    // should pass it.
    if (logException)
        ReportScriptException(reinterpret_cast<MonoException*>(thrown), contextInstanceID, std::string());
    return nullptr;
}

MonoObject* ScriptingInvocation::Invoke()
{
    MonoException* exception = nullptr;
    // The exception is not handed on: callers of Invoke see null, and the log entry if
    // logException is set.
    return InvokeWithException(&exception);
}

MonoObject* ScriptingInvocation::InvokeChecked()
{
    if (!Check())
        return nullptr;
    return Invoke();
}

bool ScriptingInvocation::InvokeReturningBool(MonoException** exception)
{
    // A local is used so that the thrown test below works even when the caller passes no
    // out-parameter.
    MonoException* thrown = nullptr;
    MonoObject* result = InvokeWithException(&thrown);
    if (exception != nullptr)
        *exception = thrown;
    // A void method has no result object to unbox, so it counts as false, as does a call that
    // threw.
    if (thrown != nullptr || result == nullptr)
        return false;
    // A managed bool is one byte, so a single byte is read from the boxed value.
    return *static_cast<const char*>(mono_object_unbox(result)) != 0;
}

// Reports

namespace
{
// The cached entry point's wrapper catches the exception inside managed code, so the trace ends with that
// wrapper's frame, which the runtime's invoke never shows.
void DropEntryPointFrame(std::string& stack)
{
    static const char kWrapperFrame[] = "  at (wrapper native-to-managed) ";
    size_t end = stack.size();
    // Trailing line breaks are passed over first; otherwise the last line would be taken as empty
    // and the wrapper's frame missed.
    while (end > 0 && stack[end - 1] == '\n')
        --end;
    // Finds the break before the last line. A trace of a single line has none, and that line then
    // starts at 0.
    const size_t start = end > 0 ? stack.rfind('\n', end - 1) : std::string::npos;
    const size_t lineStart = start == std::string::npos ? 0 : start + 1;
    // Just the last line is considered, so the same kind of frame higher up stays.
    if (stack.compare(lineStart, sizeof(kWrapperFrame) - 1, kWrapperFrame) == 0)
        stack.erase(lineStart);
}

// The pass loop catches the exception, so the trace goes on below the behaviour's frames with the loop's:
// the delegate wrapper that calls the message and the loop itself. They are cut from
// the first of them on; frames of the scripts' own delegates above stay.
void DropPassFrames(std::string& stack)
{
    static const char kLoopFrame[] = "HalvoEngine.BehaviourPassRunner";
    static const char* const kWrapperFrames[] = {"  at (wrapper delegate-invoke) "};
    // Starts of the unbroken run of wrapper lines directly above the current line. Whether they
    // belong to the loop is known once the line after them is read.
    std::vector<size_t> wrapperStarts;
    size_t lineStart = 0;
    while (lineStart < stack.size())
    {
        size_t end = stack.find('\n', lineStart);
        if (end == std::string::npos)
            end = stack.size();
        const std::string line = stack.substr(lineStart, end - lineStart);
        if (line.find(kLoopFrame) != std::string::npos)
        {
            // With the lines "Player.Update", "(wrapper delegate-invoke)" and the loop's frame,
            // the cut begins at the second and "Player.Update" remains. Without a wrapper directly
            // above, it begins at the loop's own line.
            stack.erase(wrapperStarts.empty() ? lineStart : wrapperStarts.front());
            return;
        }
        bool wrapper = false;
        for (const char* frame : kWrapperFrames)
            wrapper = wrapper || line.compare(0, std::strlen(frame), frame) == 0;
        // Another frame in between shows that the wrappers so far came from a script's own
        // delegate, so they are forgotten and kept in the trace. A trace without the loop's frame
        // is left whole.
        if (wrapper)
            wrapperStarts.push_back(lineStart);
        else
            wrapperStarts.clear();
        lineStart = end + 1;
    }
}

// Tells Report where the exception was caught, and thereby which trailing frames belong to the
// calling machinery and not to the scripts.
enum ReportSource
{
    kReportFromInvoke,
    kReportFromEntryPoint,
    kReportFromPass,
};

// Declared ahead because the public functions below call it. Both unnamed namespace blocks are the
// same namespace within one source file, so the later definition matches.
void Report(MonoException* exception, int contextInstanceID, const std::string& prefix, ReportSource source);
} // namespace

void ReportScriptException(MonoException* exception, int contextInstanceID, const std::string& prefix)
{
    Report(exception, contextInstanceID, prefix, kReportFromInvoke);
}

void ReportScriptExceptionFromEntryPoint(MonoException* exception, int contextInstanceID)
{
    Report(exception, contextInstanceID, std::string(), kReportFromEntryPoint);
}

void ReportScriptExceptionFromPass(MonoException* exception, int contextInstanceID)
{
    Report(exception, contextInstanceID, std::string(), kReportFromPass);
}

namespace
{
void Report(MonoException* exception, int contextInstanceID, const std::string& prefix, ReportSource source)
{
    if (exception == nullptr)
        return;
    MonoObject* exceptionObject = reinterpret_cast<MonoObject*>(exception);

    MonoManager* manager = GetMonoManagerPtr();
    // Null without a manager or without the scripts' helper; the text then comes from
    // DescribeWithoutScripts and there is no stack.
    ScriptingMethod* extract =
        manager != nullptr ? manager->GetCommonClasses().extractStringFromExceptionInternal : nullptr;
    std::string text;
    std::string rawStack;
    bool hasStack = false;
    if (extract != nullptr)
    {
        MonoString* message = nullptr;
        MonoString* stackTrace = nullptr;
        // The last two parameters are written by the managed side, so the addresses of the local
        // string pointers are passed, while the exception is passed as the object itself.
        void* args[] = {exceptionObject, &message, &stackTrace};
        MonoObject* second = nullptr;
        mono_runtime_invoke(extract->monoMethod, nullptr, args, &second);
        // The second exception is named by class and not sent through Report, which would run the
        // same extraction again.
        if (second != nullptr)
        {
            std::string error =
                "Couldn't extract exception string from exception (another exception of class '" +
                ClassNameOf(second) + "' was thrown while processing the stack trace)";
            LogMessage(error.c_str(), 0, __FILE__, __LINE__, kLogModeError);
            return;
        }
        // Reports run outside any internal call: nothing may be left pending on the thread here.
        text = ScriptingStringToUTF8Lossy(message);
        // A missing trace is kept apart from an empty one: the log call below gets a null raw
        // stack for the first and an empty string for the second.
        if (stackTrace != nullptr)
        {
            rawStack = ScriptingStringToUTF8Lossy(stackTrace);
            // Trimmed before the post-processing, so the raw and the processed stack both lack the
            // machinery's frames.
            if (source == kReportFromEntryPoint)
                DropEntryPointFrame(rawStack);
            else if (source == kReportFromPass)
                DropPassFrames(rawStack);
            hasStack = true;
        }
    }
    else
        text = DescribeWithoutScripts(exceptionObject);
    // The prefix is joined as given, so a separator has to be part of it.
    if (!prefix.empty())
        text = prefix + text;

    std::string strippedStack;
    std::string file;
    int line = -1;
    if (hasStack && !rawStack.empty())
    {
        PostprocessManagedStackTrace(rawStack, strippedStack);
        // The search runs on the processed stack, so it depends on the call before it.
        FindReportedFrame(strippedStack, file, line);
    }
    LogMessageWithStackTrace(text.c_str(), strippedStack.c_str(), hasStack ? rawStack.c_str() : nullptr, 0,
                             file.c_str(), line, kLogModeScriptException, contextInstanceID, 0);
}
} // namespace

void InstallScriptExceptionReport()
{
    // Until this has run, ReportThroughInvocation is not registered as the script exception
    // reporter.
    SetScriptExceptionReporter(ReportThroughInvocation);
}

// Static calls

MonoObject* InvokeMethodLogException(MonoMethod* method, MonoObject* object, void** arguments,
                                     MonoException** exception)
{
    // A null method gives null without a log entry; the two lookups below log their own error
    // before they would get here.
    if (exception != nullptr)
        *exception = nullptr;
    if (method == nullptr)
        return nullptr;
    MonoObject* thrown = nullptr;
    MonoObject* result = mono_runtime_invoke(method, object, arguments, &thrown);
    if (thrown == nullptr)
        return result;
    if (exception != nullptr)
        *exception = reinterpret_cast<MonoException*>(thrown);
    // Logged in each case, with no context object, unlike ScriptingInvocation, where logException
    // decides.
    ReportScriptException(reinterpret_cast<MonoException*>(thrown), 0, std::string());
    return nullptr;
}

MonoObject* CallMethodByClassName(const char* className, const char* methodName, void** arguments,
                                  MonoException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    MonoMethod* method = className != nullptr && methodName != nullptr
                             ? FindMethodInEngineNamespaces(className, methodName)
                             : nullptr;
    if (method == nullptr)
    {
        std::string error = std::string("Couldn't call method ") + (methodName != nullptr ? methodName : "") +
                            " because the class " + (className != nullptr ? className : "") +
                            " couldn't be found.";
        ErrorString(error);
        return nullptr;
    }
    // No target object is passed, so the method found has to be static.
    return InvokeMethodLogException(method, nullptr, arguments, exception);
}

MonoObject* CallMethodByName(MonoClass* klass, const char* methodName, void** arguments,
                             MonoException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    // A parameter count of -1 accepts any number, so with overloads the name alone does not settle
    // which one is called. The arguments must fit the one found.
    MonoMethod* method = klass != nullptr && methodName != nullptr
                             ? mono_class_get_method_from_name(klass, methodName, -1)
                             : nullptr;
    if (method == nullptr)
    {
        std::string error = std::string("Couldn't call method ") + (methodName != nullptr ? methodName : "") +
                            " in class " + (klass != nullptr ? mono_class_get_name(klass) : "") +
                            " because it wasn't found.";
        ErrorString(error);
        return nullptr;
    }
    // As with the call by class name, there is no target object, and an exception is both logged
    // and handed back.
    return InvokeMethodLogException(method, nullptr, arguments, exception);
}
