#pragma once
// A world for script behaviours: the engine and fixture assemblies loaded, the time and delayed-call
// managers, a stand-in script asset (class id 115) that names a fixture class and builds its message
// table by name, and a frame loop in the player's order. Fixture scripts write what ran into
// HalvoTests.Journal, which Journal() takes.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "tests/ManagerTest.h"

typedef struct _MonoClass MonoClass;
class TimeManager;
class DelayedCallManager;
class MonoManager;

struct ScriptLogEntry
{
    std::string message;
    int mode;
    int instanceID;
    std::string stackTrace;
    std::string file;
    int line;
};

class ScriptBehaviourTest : public ManagerTest
{
protected:
    ScriptBehaviourTest();
    void SetUp() override;
    void TearDown() override;

    // A script asset for the fixture class of that name (namespace HalvoTests).
    Object* MakeScript(const char* className, int executionOrder = 0);
    // The same for any class of the fixture assembly (null: a script whose class is missing).
    Object* MakeScriptOfClass(MonoClass* klass, const char* name, int executionOrder = 0);
    // An active game object with a script behaviour running the script.
    MonoBehaviour* AddBehaviour(const char* className, Halvo::GameObject** gameObject = nullptr);
    Halvo::GameObject& NewGameObject(const char* name);

    // One frame: Update, the delayed calls after it, LateUpdate, the calls after it, end of frame.
    void Frame();
    std::string Journal();
    MonoClass* FixtureClass(const char* name);
    // A class of the fixture assembly in another namespace ("" for the global one).
    MonoClass* FixtureClassIn(const char* nameSpace, const char* name);
    const std::vector<ScriptLogEntry>& Logged() const;
    bool HasLogged(const std::string& message, int mode) const;

    // The script assemblies (paths) loaded from index 2 on; set before SetUp. Empty: the fixture scripts
    // (HalvoTestScripts.dll).
    std::vector<std::string> m_ScriptAssemblies;
    MonoManager* m_Mono = nullptr;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    double m_Now = 1.0;
};
