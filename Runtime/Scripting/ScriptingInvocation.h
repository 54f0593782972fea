#pragma once
// Every call from native code into a managed method goes through ScriptingInvocation: the method, the
// object it runs on, up to ten arguments, and the engine object whose instance id log entries about
// the call carry. A managed exception never reaches native code: the call gives null (false for
// InvokeReturningBool), hands the exception out, and reports it through ReportScriptException unless
// logException is off.
//
// Built on the caller's stack for one call, on a thread attached to the runtime. Managed objects held
// here live on that stack, which the collector scans.

#include <string>

typedef struct _MonoObject MonoObject;
typedef struct _MonoArray MonoArray;
typedef struct _MonoClass MonoClass;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoException MonoException;
struct ScriptingMethod;
class Object;

// The argument block: values of bools, ints and floats, the slots the runtime receives, type codes.
struct ScriptingArguments
{
    enum
    {
        kMaxArguments = 10
    };
    enum ArgumentType
    {
        kArgumentBool = 0,
        kArgumentInt = 1,
        kArgumentFloat = 2,
        kArgumentString = 3,
        kArgumentObject = 4,
        kArgumentArray = 6,
    };

    // Bool, int and float values (a float as its bits).
    int values[kMaxArguments];
    // What the runtime receives: the value word of a bool, int or float, else the managed object.
    void* arguments[kMaxArguments];
    int types[kMaxArguments];
    int count;

    ScriptingArguments();
    ScriptingArguments(const ScriptingArguments& other);
    ScriptingArguments& operator=(const ScriptingArguments& other);

    // Each adder answers the new count. An argument past the tenth is refused: logged, count unchanged.
    int AddBool(bool value);
    int AddInt(int value);
    int AddFloat(float value);
    // The text becomes a managed string (the empty one when the runtime cannot make one from it).
    int AddString(const char* text);
    int AddObject(MonoObject* object);
    int AddArray(MonoArray* array);

    // Lowers count to the method's parameter count; surplus arguments are dropped.
    void AdjustCountToMethod(MonoMethod* method);
    // Count equals the parameter count and every object argument is null or an instance of its
    // parameter's class (equal or derived; interfaces not considered).
    bool MatchesMethod(MonoMethod* method) const;

    // The argument array for the runtime, its value slots pointing at this block.
    void** InArgs();

private:
    int Add(int type, int value, void* object);
    void PointValueSlots();
};

class ScriptingInvocation
{
public:
    ScriptingInvocation();
    explicit ScriptingInvocation(ScriptingMethod* method);
    // The first method of that name in the class or its bases, any parameter count, static or instance.
    ScriptingInvocation(MonoClass* klass, const char* methodName);
    ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName);

    int AddBool(bool value) { return arguments.AddBool(value); }
    int AddInt(int value) { return arguments.AddInt(value); }
    int AddFloat(float value) { return arguments.AddFloat(value); }
    int AddString(const char* text) { return arguments.AddString(text); }
    int AddString(const std::string& text) { return arguments.AddString(text.c_str()); }
    int AddObject(MonoObject* value) { return arguments.AddObject(value); }
    int AddArray(MonoArray* value) { return arguments.AddArray(value); }
    void AdjustArgumentsToMatchMethod();

    // False, with the reason logged, when the call cannot be made; else whether the arguments match.
    bool Check();
    // Null on a managed exception, which is handed out through exception (never left unset).
    MonoObject* InvokeWithException(MonoException** exception);
    MonoObject* Invoke();
    // Check, then Invoke; null when the check fails.
    MonoObject* InvokeChecked();
    // False on an exception; else whether the first byte of the boxed result is not zero.
    bool InvokeReturningBool(MonoException** exception = nullptr);

    ScriptingMethod* method;
    MonoObject* object;
    Object* logContext;
    bool logException;
    ScriptingArguments arguments;

private:
    int LogContextInstanceID() const;
};

// Logs a managed exception: message, stack trace (stripped for the console and the log callback),
// file and line of the first frame in the project, mode 131332, against the context instance id.
// Never throws into the caller.
void ReportScriptException(MonoException* exception, int contextInstanceID, const std::string& prefix);
// The same report for an exception caught by a method's cached unmanaged entry point
// (mono_method_get_unmanaged_thunk): the entry point's own frame is left out, as an invoke never shows it.
void ReportScriptExceptionFromEntryPoint(MonoException* exception, int contextInstanceID);
// The same report for an exception caught by the managed loop of an update pass: the loop's frames are
// left out, so the report reads as one of a behaviour called by the engine.
void ReportScriptExceptionFromPass(MonoException* exception, int contextInstanceID);

// Calls a method by handle with a raw argument array; a managed exception is reported (no context) and
// handed out, the result then null.
MonoObject* InvokeMethodLogException(MonoMethod* method, MonoObject* object, void** arguments,
                                     MonoException** exception);
// Static call by class name in the engine namespaces (HalvoEngine, HalvoEditor, HalvoEditorInternal).
MonoObject* CallMethodByClassName(const char* className, const char* methodName, void** arguments,
                                  MonoException** exception = nullptr);
// Static call of the first method of that name in the class.
MonoObject* CallMethodByName(MonoClass* klass, const char* methodName, void** arguments,
                             MonoException** exception = nullptr);

// Makes ReportScriptException the report of managed exceptions that reach the scripting host.
void InstallScriptExceptionReport();
