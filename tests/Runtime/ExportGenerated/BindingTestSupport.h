#pragma once
// The fixture of the binding suites: the shared runtime, a script manager that loaded the engine assembly
// and the binding fixture scripts, a time manager, the object classes the cases make, and every log entry
// with its mode and context.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoManager.h"
#include "tests/ManagerTest.h"

typedef struct _MonoClass MonoClass;
typedef struct _MonoObject MonoObject;
class TimeManager;
struct ScriptingObjectWrapper;

struct LoggedEntry
{
    std::string message;
    std::string file;
    int mode;
    int instanceID;
};

class BindingTest : public ManagerTest
{
protected:
    BindingTest();

    void SetUp() override;
    void TearDown() override;

    // Registers natives on fixture classes before any fixture method is compiled; then starts the runtime.
    static void StartRuntime(void (*registerFixtureNatives)());

    // A class of the fixture assembly (namespace HalvoBindingTests), or of the engine assembly.
    MonoClass* FixtureClass(const char* name);
    MonoClass* EngineClass(const char* name);

    // Calls a static method of a fixture class; an exception escaping it fails the test.
    MonoObject* CallStatic(const char* className, const char* methodName, void** args, int argCount);
    // The boxed result's int, float or bool.
    static int UnboxInt(MonoObject* boxed);
    static float UnboxFloat(MonoObject* boxed);

    // A new wrapper of the managed class with these fields, pinned until the test ends; the constructor
    // does not run.
    ScriptingObjectWrapper* MakeWrapper(MonoClass* klass, int instanceID, Object* cachedPtr);
    // A wrapper of the object's class, connected to it as the engine connects one (fields and handle).
    ScriptingObjectWrapper* Connect(Object& object);

    const std::vector<LoggedEntry>& Logged() const;
    void ClearLogged();

    MonoManager* m_Manager = nullptr;
    std::vector<uint32_t> m_Pins;
    TimeManager* m_Time = nullptr;
};
