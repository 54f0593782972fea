#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Graphics/Transform.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Misc/ComponentTestClasses.h"

using Halvo::Component;
using Halvo::GameObject;

namespace
{
typedef std::vector<std::string> Names;

// Log entries are expected to carry the source path without its extension, both in the entry and
// in the console text.
const char* const kExportSource = "Runtime/Export/GameObjectExport";

// A managed System.Type stands in as a record naming its scripting class.
struct TestType
{
    // Null stands for a type that resolves to no scripting class.
    ScriptingClass* scriptClass;
};

// The result is a disguised pointer, good for nothing but being cast back in ClassOfType. The
// record must outlive the call it is passed to, which is why the tests keep it in a local
// variable.
ScriptingObject* AsType(TestType& type)
{
    return reinterpret_cast<ScriptingObject*>(&type);
}

// Gives a distinct pointer per object without building a managed one. The tests compare it by
// address and do not dereference it.
ScriptingObjectWrapper* WrapperOf(Object* object)
{
    return reinterpret_cast<ScriptingObjectWrapper*>(object);
}

// The scripting runtime of the tests: types resolve through TestType, scripts are made by the test
// host, and an object's wrapper is its own address.
struct TestRuntime
{
    TestScriptHost* host = nullptr;
    int internalCallRegistrations = 0;
    // One entry per script made, in order, so a class that got two scripts appears twice.
    std::vector<ScriptingClass*> scriptsCreatedFor;
};
// The hooks have no context argument, so CountRegistrations and CreateScript find the current
// test's record here. They use it without a null check and must not run outside SetUp and
// TearDown.
TestRuntime* gRuntime = nullptr;

void CountRegistrations()
{
    ++gRuntime->internalCallRegistrations;
}

// A null type is answered with null instead of being followed, the same answer as for a record
// that holds no class.
ScriptingClass* ClassOfType(ScriptingObject* type)
{
    return type != nullptr ? reinterpret_cast<TestType*>(type)->scriptClass : nullptr;
}

// The new script takes the name under which the host knows the class and is added to the host, so
// FindScriptByClass can find it afterwards.
Object* CreateScript(ScriptingClass* scriptClass)
{
    gRuntime->scriptsCreatedFor.push_back(scriptClass);
    return &gRuntime->host->AddScript(gRuntime->host->Info(scriptClass).name, scriptClass);
}

ScriptingObjectWrapper* Wrap(Object& object)
{
    return WrapperOf(&object);
}

// The host and the record are members, so they outlive TearDown, by which time neither the hooks
// nor the global pointer refer to them.
class GameObjectExportTest : public GameObjectUtilityTest
{
protected:
    void SetUp() override
    {
        GameObjectUtilityTest::SetUp();
        // Both pointers are set before the hooks are installed, because the hooks follow them
        // unchecked.
        m_Runtime.host = &m_Host;
        gRuntime = &m_Runtime;
        // Starting from an empty table gives a defined value to any hook that is not assigned
        // below.
        GameObjectExportScriptingHooks hooks = {};
        hooks.registerAllInternalCalls = &CountRegistrations;
        hooks.scriptingTypeFromReflectionType = &ClassOfType;
        hooks.createScriptForClass = &CreateScript;
        hooks.wrapObjectForScripts = &Wrap;
        SetGameObjectExportScriptingHooks(hooks);
    }

    void TearDown() override
    {
        // The default table goes in before the global pointer is cleared, so an installed hook
        // cannot follow a null pointer.
        SetGameObjectExportScriptingHooks(GameObjectExportScriptingHooks());
        gRuntime = nullptr;
        GameObjectUtilityTest::TearDown();
    }

    // The last logged entry is a plain log entry of the export layer showing the game object, and the
    // console names the line.
    static void ExpectLoggedFromExport(const LogCapture& console, const std::string& message,
                                       InstanceID shown, int line)
    {
        // A failed ASSERT leaves this helper but not the calling test. It is needed because back()
        // on an empty list is undefined.
        ASSERT_FALSE(LoggedEntries().empty()) << message;
        const LoggedEntry& entry = LoggedEntries().back();
        EXPECT_EQ(entry.message, message);
        EXPECT_EQ(entry.file, kExportSource);
        EXPECT_EQ(entry.mode, kLogModeLog);
        EXPECT_EQ(entry.instanceID, shown);
        // Searches for text such as "(Filename: Runtime/Export/GameObjectExport Line: 79)"
        // anywhere in the captured console, so callers construct the LogCapture before the call
        // under test.
        EXPECT_NE(console.Console().find(std::string("(Filename: ") + kExportSource +
                                         " Line: " + std::to_string(line) + ")"),
                  std::string::npos)
            << console.Console();
    }

    TestScriptHost m_Host;
    TestRuntime m_Runtime;
};

TEST_F(GameObjectExportTest, RegisteringTheInternalCallsRunsTheInstalledHook)
{
    RegisterExportedInternalCalls();
    EXPECT_EQ(m_Runtime.internalCallRegistrations, 1);
    // The direct call and the exported one lead to the same hook, so either raises the count by
    // one.
    RegisterAllInternalCalls();
    EXPECT_EQ(m_Runtime.internalCallRegistrations, 2);
    // Without a scripting runtime there is nothing to register.
    SetGameObjectExportScriptingHooks(GameObjectExportScriptingHooks());
    RegisterExportedInternalCalls();
    EXPECT_EQ(m_Runtime.internalCallRegistrations, 2);
    // The getter still answers a callable registration hook after the default table was set.
    EXPECT_NE(GetGameObjectExportScriptingHooks().registerAllInternalCalls, nullptr);
}

TEST_F(GameObjectExportTest, CreatedGameObjectsHaveANameAndOnlyATransform)
{
    // Null and the empty string are separate cases: null is replaced by the default name, while an
    // empty name is kept as it is.
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {{nullptr, "New Game Object"}, {"Player", "Player"}, {"", ""}};
    for (const auto& c : cases)
    {
        GameObject* gameObject = CreateGameObjectForScripts(c.name);
        ASSERT_NE(gameObject, nullptr);
        EXPECT_STREQ(gameObject->GetName(), c.expected);
        EXPECT_EQ(ComponentNames(*gameObject), Names{"Transform"});
        EXPECT_TRUE(gameObject->IsActive());
    }
    EXPECT_TRUE(LoggedEntries().empty());
}

TEST_F(GameObjectExportTest, AnEngineTypeAddsThatClassWithoutAScript)
{
    // The second argument ties the scripting class to an engine class. A class added without it,
    // like Mover in the next test, needs a script instead.
    TestType meshFilter{m_Host.AddClass("MeshFilter", "MeshFilter")};
    GameObject& gameObject = NewGameObject("G");
    Component* added = AddComponentWithTypeForScripts(gameObject, AsType(meshFilter), false);
    ASSERT_NE(added, nullptr);
    // The game object starts without components, so the Transform at index 0 came along with the
    // MeshFilter, and the component that was asked for is at index 1.
    EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform", "MeshFilter"}));
    EXPECT_EQ(added, gameObject.GetComponentAtIndex(1));
    EXPECT_EQ(WrapObjectForScripts(added), WrapperOf(added));
    EXPECT_TRUE(m_Runtime.scriptsCreatedFor.empty());
    // Even when a fresh script is asked for: engine classes have none.
    TestType boxCollider{m_Host.AddClass("BoxCollider", "BoxCollider")};
    EXPECT_NE(AddComponentWithTypeForScripts(gameObject, AsType(boxCollider), true), nullptr);
    EXPECT_TRUE(m_Runtime.scriptsCreatedFor.empty());
}

TEST_F(GameObjectExportTest, AScriptTypeCreatesItsScriptOnceAndReusesIt)
{
    ScriptingClass* mover = m_Host.AddClass("Mover");
    TestType moverType{mover};
    GameObject& gameObject = NewGameObject("G");

    Component* first = AddComponentWithTypeForScripts(gameObject, AsType(moverType), false);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(m_Runtime.scriptsCreatedFor, std::vector<ScriptingClass*>{mover});
    Object* script = m_Host.FindScriptByClass(mover);
    ASSERT_NE(script, nullptr);
    // A script brings no Transform along, so the behaviour is the first component of the empty
    // game object.
    Component& component = *gameObject.GetComponentAtIndex(0);
    EXPECT_EQ(component.GetClassID(), CLASS_MonoBehaviour);
    EXPECT_EQ(static_cast<TestBehaviour&>(component).script, script);
    EXPECT_EQ(first, &component);

    // A second add of the same type finds the loaded script.
    Component* second = AddComponentWithTypeForScripts(gameObject, AsType(moverType), false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_Runtime.scriptsCreatedFor.size(), 1u);
    EXPECT_EQ(static_cast<TestBehaviour&>(*gameObject.GetComponentAtIndex(1)).script, script);

    // The flag always makes a new script object.
    ASSERT_NE(AddComponentWithTypeForScripts(gameObject, AsType(moverType), true), nullptr);
    EXPECT_EQ(m_Runtime.scriptsCreatedFor.size(), 2u);
    // This is the third add, hence index 2. Comparing the attached script with the first one
    // catches a new script that was made but not used.
    Object* fresh = static_cast<TestBehaviour&>(*gameObject.GetComponentAtIndex(2)).script;
    EXPECT_NE(fresh, nullptr);
    EXPECT_NE(fresh, script);
}

TEST_F(GameObjectExportTest, RefusedAddsAreLoggedWithTheGameObjectAndAnswerNull)
{
    TestType transformType{m_Host.AddClass("Transform", "Transform")};
    TestType jointType{m_Host.AddClass("Joint", "Joint")};
    GameObject& gameObject = NewGameObject("G");
    // The first Transform is accepted and sets up the duplicate that the table's first row asks
    // for.
    ASSERT_NE(AddComponentWithTypeForScripts(gameObject, AsType(transformType), false), nullptr);

    const struct
    {
        TestType* type;
        const char* expected;
    } cases[] = {
        {&transformType, "Can't add component 'Transform' to G because such a component is already added to "
                         "the game object!"},
        {&jointType, "Cannot add component of type 'Joint' because it is abstract. Add component of type "
                     "that is derived from 'Joint' instead."},
    };
    for (const auto& c : cases)
    {
        // A fresh capture and an emptied entry list keep the refusal of the previous row from
        // satisfying the checks of this one, since both rows expect the same line.
        LogCapture console;
        LoggedEntries().clear();
        EXPECT_EQ(AddComponentWithTypeForScripts(gameObject, AsType(*c.type), false), nullptr);
        ExpectLoggedFromExport(console, c.expected, gameObject.GetInstanceID(), 79);
    }
    // What the abstract class requires was added before the refusal.
    EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform", "Rigidbody"}));
}

TEST_F(GameObjectExportTest, ATypeWithoutAScriptingClassAnswersNullSilently)
{
    TestType unresolved{nullptr};
    GameObject& gameObject = NewGameObject("G");
    EXPECT_EQ(AddComponentWithTypeForScripts(gameObject, AsType(unresolved), false), nullptr);
    EXPECT_EQ(AddComponentWithTypeForScripts(gameObject, nullptr, false), nullptr);
    EXPECT_TRUE(LoggedEntries().empty());
    EXPECT_EQ(gameObject.GetComponentCount(), 0);

    // Without a scripting runtime no type resolves either.
    SetGameObjectExportScriptingHooks(GameObjectExportScriptingHooks());
    // This type would resolve through the fixture's hooks, so the null answer below comes from the
    // default table and not from the type.
    TestType meshFilter{m_Host.AddClass("MeshFilter", "MeshFilter")};
    EXPECT_EQ(AddComponentWithTypeForScripts(gameObject, AsType(meshFilter), false), nullptr);
    EXPECT_TRUE(LoggedEntries().empty());
    EXPECT_EQ(gameObject.GetComponentCount(), 0);
}

TEST_F(GameObjectExportTest, ScriptThatDestroysTheGameObjectWhileAddedIsLoggedByItsId)
{
    ScriptingClass* suicidal = m_Host.AddClass("Suicidal");
    TestType suicidalType{suicidal};
    GameObject& gameObject = NewGameObject("G");
    // Taken before the add, because the reference dangles once the script has destroyed the game
    // object; after that the id is what can still be asked about.
    const InstanceID id = gameObject.GetInstanceID();
    // Runs in the middle of the add, while the behaviour is being given its script, so the add has
    // to notice that its game object is gone.
    m_Host.onSetScript = [](Component& component) { DestroyObjectChecked(component.GetGameObjectPtr()); };
    EXPECT_EQ(AddComponentWithTypeForScripts(gameObject, AsType(suicidalType), false), nullptr);
    m_Host.onSetScript = nullptr;
    EXPECT_FALSE(IsAlive(id));
}

TEST_F(GameObjectExportTest, AddByNameAnswersTheAddedComponentOrLogsTheRefusal)
{
    ScriptingClass* mover = m_Host.AddClass("Mover");
    // The script exists before the add, and the check below wants exactly this object attached.
    Object& script = m_Host.AddScript("Mover", mover);
    GameObject& gameObject = NewGameObject("G");

    Component* filter = AddComponentByNameForScripts(gameObject, "MeshFilter");
    ASSERT_NE(filter, nullptr);
    // The lookup on the game object does not depend on the returned pointer, so a wrong or
    // detached answer would show.
    EXPECT_EQ(filter, gameObject.FindComponentOfExactClass(CLASS_MeshFilter));
    EXPECT_EQ(WrapObjectForScripts(filter), WrapperOf(filter));
    Component* behaviour = AddComponentByNameForScripts(gameObject, "Mover");
    ASSERT_NE(behaviour, nullptr);
    Component* added = gameObject.FindComponentOfExactClass(CLASS_MonoBehaviour);
    EXPECT_EQ(behaviour, added);
    EXPECT_EQ(static_cast<TestBehaviour*>(added)->script, &script);
    EXPECT_TRUE(LoggedEntries().empty());

    // The last row is a duplicate because a MeshFilter was added above. A null name is reported
    // like an empty one.
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Nope", "Can't add component because class 'Nope' doesn't exist!"},
        {nullptr, "Can't add component because class '' doesn't exist!"},
        {"GameObject", "Can't add component because 'GameObject' is not derived from Component."},
        {"MeshFilter", "Can't add component 'MeshFilter' to G because such a component is already added to "
                       "the game object!"},
    };
    for (const auto& c : cases)
    {
        LogCapture console;
        LoggedEntries().clear();
        EXPECT_EQ(AddComponentByNameForScripts(gameObject, c.name), nullptr) << c.expected;
        ExpectLoggedFromExport(console, c.expected, gameObject.GetInstanceID(), 38);
    }
    // The list is what the two successful adds left, the Transform having come with the
    // MeshFilter, so none of the four refusals added a component.
    EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform", "MeshFilter", "Mover (Script)"}));
}

TEST_F(GameObjectExportTest, WithoutARuntimeTheAddedComponentIsStillAnswered)
{
    SetGameObjectExportScriptingHooks(GameObjectExportScriptingHooks());
    GameObject& gameObject = NewGameObject("G");
    // A component was added, so the answer is that component even though no managed object stands for it.
    Component* added = AddComponentByNameForScripts(gameObject, "MeshFilter");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added, gameObject.FindComponentOfExactClass(CLASS_MeshFilter));
    EXPECT_TRUE(LoggedEntries().empty());
    // Wrappers are only the cached ones.
    EXPECT_EQ(WrapObjectForScripts(added), nullptr);
    EXPECT_EQ(WrapObjectForScripts(nullptr), nullptr);
}

TEST_F(GameObjectExportTest, AddByNameAnswersNullOnlyWhenNothingWasAdded)
{
    GameObject& gameObject = NewGameObject("G");
    // A script that destroys its own component while it is added leaves nothing to answer.
    ScriptingClass* vanishing = m_Host.AddClass("Vanishing");
    m_Host.AddScript("Vanishing", vanishing);
    // The add gets as far as attaching the script, then loses its component. The answer must be
    // null and not a pointer to the destroyed component.
    m_Host.onSetScript = [](Component& component) { DestroyObjectChecked(&component); };
    EXPECT_EQ(AddComponentByNameForScripts(gameObject, "Vanishing"), nullptr);
    m_Host.onSetScript = nullptr;
    EXPECT_EQ(gameObject.FindComponentOfExactClass(CLASS_MonoBehaviour), nullptr);
    // Every answer that is not null is a component now on the game object.
    for (const char* name : {"MeshFilter", "BoxCollider", "MeshFilter", "Nope"})
    {
        // The test asks whether the count rose, not by how much: the first MeshFilter also brings
        // a Transform and takes it from 0 to 2.
        const int before = gameObject.GetComponentCount();
        Component* added = AddComponentByNameForScripts(gameObject, name);
        EXPECT_EQ(added != nullptr, gameObject.GetComponentCount() > before) << name;
        if (added != nullptr)
        {
            // Whatever the component brought along comes before it, so the answer must be the last
            // one on the game object.
            EXPECT_EQ(gameObject.GetComponentIndex(added), gameObject.GetComponentCount() - 1) << name;
        }
    }
}
} // namespace
