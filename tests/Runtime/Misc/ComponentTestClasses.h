#pragma once
// Stand-ins for the game-object utility tests: component and behaviour classes registered under the
// engine's class ids (each records Deactivate, WillDestroyComponent and its destruction in a shared
// journal and can run test code there), a script asset (115) and an asset bundle (142), a scripting host
// with scripts described by the test, and a fixture that registers all of it once per process and checks
// that every test leaves no object behind.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"

// Class ids the engine's id table leaves without a number.
enum
{
    kTestJointClassID = 210,
};

// What happened, in order: "Deactivate 3 Owner/Class", "WillDestroy Owner/Class", "Destroyed Owner/Class",
// "Callback Owner" (destroy callback), "Message Owner/Class".
std::vector<std::string>& Journal();
// Every message logged during a test, with where it came from.
struct LoggedEntry
{
    std::string message;
    std::string file;
    int mode;
    int instanceID;
};
std::vector<LoggedEntry>& LoggedEntries();

// Runs on every journal entry of a component, with the entry's first word; empty by default.
std::function<void(Halvo::Component&, const std::string&)>& ComponentEventHook();

class TestComponent : public Halvo::Component
{
public:
    TestComponent(MemoryLabel label, int classID) : Component(label), m_TestClassID(classID) {}
    ~TestComponent() override;
    int GetClassID() const override { return m_TestClassID; }
    void Deactivate(int mode) override;
    void WillDestroyComponent() override;

private:
    int m_TestClassID;
};

class TestBehaviour : public Behaviour
{
public:
    TestBehaviour(MemoryLabel label, int classID) : Behaviour(label), m_TestClassID(classID) {}
    ~TestBehaviour() override;
    int GetClassID() const override { return m_TestClassID; }
    void Deactivate(int mode) override;
    void WillDestroyComponent() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // The script assigned by the test host (script components only).
    Object* script = nullptr;

private:
    int m_TestClassID;
};

class TestAsset : public NamedObject
{
public:
    TestAsset(MemoryLabel label, int classID) : NamedObject(label), m_TestClassID(classID) {}
    int GetClassID() const override { return m_TestClassID; }

private:
    int m_TestClassID;
};

// Scripts are TestAssets of class 115; managed classes are the addresses of ClassInfo entries.
class TestScriptHost : public ScriptComponentHost
{
public:
    struct ClassInfo
    {
        std::string name;
        // Set: the class stands for this engine class (and a component of that class "is" it).
        std::string engineClassName;
        std::vector<ScriptingClass*> required;
    };

    TestScriptHost() { SetScriptComponentHost(this); }
    ~TestScriptHost() override { SetScriptComponentHost(nullptr); }

    // A managed class (engine class when engineClassName is given).
    ScriptingClass* AddClass(const std::string& name, const std::string& engineClassName = std::string());
    // A script asset of that class; the description's class fields are filled in from the class.
    Object& AddScript(const std::string& name, ScriptingClass* scriptClass, int scriptType = 0);
    ScriptDescription& Description(Object& script) { return m_Descriptions[&script]; }
    ClassInfo& Info(ScriptingClass* scriptClass) { return *reinterpret_cast<ClassInfo*>(scriptClass); }

    Object* FindScriptByClassName(const char* className) override;
    Object* FindScriptByClass(ScriptingClass* scriptClass) override;
    Object* GetScript(Halvo::Component& scriptComponent) override;
    void SetScript(Halvo::Component& scriptComponent, Object* script) override;
    ScriptDescription DescribeScript(Object& script) override;
    void GetRequiredComponentTypes(ScriptingClass* scriptClass, std::vector<ScriptingClass*>& types) override;
    bool IsComponentOfType(Halvo::Component& component, ScriptingClass* type) override;
    const char* GetEngineClassName(ScriptingClass* type) override;
    bool IsBeingDestroyed(Halvo::Component& scriptComponent) override;

    // Runs inside SetScript, after the script is assigned (the script's Awake).
    std::function<void(Halvo::Component&)> onSetScript;
    // Components whose destruction has begun, by instance id.
    std::vector<InstanceID> beingDestroyed;

private:
    std::vector<std::unique_ptr<ClassInfo>> m_Classes;
    std::map<Object*, ScriptDescription> m_Descriptions;
    std::vector<Object*> m_Scripts;
};

class GameObjectUtilityTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Made through InitNewGameObject, so it starts active and without components.
    Halvo::GameObject& NewGameObject(const char* name);
    // Through the checked add; fails the test when refused.
    Halvo::Component& Add(Halvo::GameObject& gameObject, int classID);
    // Class names of the components in list order (script components as their script's name).
    static std::vector<std::string> ComponentNames(Halvo::GameObject& gameObject);
    static Transform& TransformOf(Halvo::GameObject& gameObject);
    static bool IsAlive(InstanceID id) { return Object::FindLoadedObjectByID(id) != nullptr; }
    // Objects made outside the utility, destroyed at the end when still there.
    void Track(Object& object) { m_Extra.push_back(object.GetInstanceID()); }

private:
    size_t m_LiveAtStart = 0;
    std::vector<InstanceID> m_Extra;
};
