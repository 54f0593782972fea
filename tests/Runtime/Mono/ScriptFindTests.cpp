/*
 * Fills a scene with script behaviours of four classes and checks which of them
 * FindAllObjectsOfType returns for a given class. The helpers create each behaviour on its own
 * game object, turn a class into the reflection type the search takes, and reduce both the
 * expected and the found behaviours to lists of instance IDs. The expected list is sorted and the
 * found one is not, so each comparison checks the order of the result as well as its content. The
 * searches run twice over the same behaviours, then once more after one of them is destroyed.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
// Script behaviours of a base class, its derived class and one class name found in two loaded assemblies.
class ScriptFindTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        // Filled before the base set-up runs, so that it can load both assemblies. The test later
        // reads them as images 2 and 3.
        m_ScriptAssemblies = {ScriptingTestRuntime::FixtureAssemblyPath("HalvoTestScripts.dll"),
                              ScriptingTestRuntime::FixtureAssemblyPath("HalvoTestScriptsReshaped.dll")};
        ScriptBehaviourTest::SetUp();
    }

    // Gives null when no component was produced or when it is not a MonoBehaviour; the error text
    // is dropped, so callers have to check the pointer.
    MonoBehaviour* Add(MonoClass* klass, const char* name)
    {
        Halvo::GameObject& owner = NewGameObject(name);
        std::string error;
        Halvo::Component* component = ProduceComponent(owner, CLASS_MonoBehaviour, MakeScriptOfClass(klass, name), &error);
        return dynamic_cast<MonoBehaviour*>(component);
    }

    static MonoReflectionType* TypeOf(MonoClass* klass)
    {
        return mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
    }

    // Sorted because the search is expected to answer in ascending ID order, whatever order the
    // behaviours were made in. The pointers are dereferenced, so none may be null or already
    // destroyed.
    static std::vector<InstanceID> IDsOf(const std::vector<MonoBehaviour*>& behaviours)
    {
        std::vector<InstanceID> ids;
        for (MonoBehaviour* behaviour : behaviours)
            ids.push_back(behaviour->GetInstanceID());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Keeps the order of the array. A null array gives the same empty list as an array without
    // elements, so a caller that must tell them apart checks for null first.
    static std::vector<InstanceID> Found(MonoArray* found)
    {
        std::vector<InstanceID> ids;
        if (found == nullptr)
            return ids;
        for (uintptr_t i = 0; i < mono_array_length(found); ++i)
            ids.push_back(GetInstanceIDFromScriptingWrapper(mono_array_get(found, ScriptingObjectWrapper*, i)));
        return ids;
    }
};

TEST_F(ScriptFindTest, AScriptTypeFindsItsOwnAndDerivedBehavioursOnly)
{
    MonoClass* base = FixtureClass("RecorderBase");
    MonoClass* derived = FixtureClass("DerivedRecorder");
    // Namespace and name are the same in both images, so only the image tells the two classes
    // apart. A search that matched by name would return six behaviours for either of them instead
    // of three.
    MonoClass* fixtureShape = mono_class_from_name(m_Mono->GetAssemblyImage(2), "HalvoTests", "ReshapedFields");
    MonoClass* otherShape = mono_class_from_name(m_Mono->GetAssemblyImage(3), "HalvoTests", "ReshapedFields");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(derived, nullptr);
    ASSERT_NE(fixtureShape, nullptr);
    ASSERT_NE(otherShape, nullptr);
    ASSERT_NE(fixtureShape, otherShape);

    // Interleaved, so a class's behaviours never sit together in creation order.
    std::vector<MonoBehaviour*> bases, deriveds, fixtureShapes, otherShapes;
    for (int i = 0; i < 3; ++i)
    {
        bases.push_back(Add(base, "RecorderBase"));
        deriveds.push_back(Add(derived, "DerivedRecorder"));
        fixtureShapes.push_back(Add(fixtureShape, "ReshapedFields"));
        otherShapes.push_back(Add(otherShape, "ReshapedFields"));
    }
    // Checked before any ID is read, since IDsOf dereferences every pointer. A managed instance is
    // required too, because the search hands out wrappers.
    for (const std::vector<MonoBehaviour*>* made : {&bases, &deriveds, &fixtureShapes, &otherShapes})
    {
        for (MonoBehaviour* behaviour : *made)
        {
            ASSERT_NE(behaviour, nullptr);
            ASSERT_NE(behaviour->GetInstance(), nullptr);
        }
    }
    // Never found: a behaviour whose script has no class, so no instance.
    Add(nullptr, "Missing");

    // A base class also finds its derived behaviours: 3 of RecorderBase and 3 of DerivedRecorder
    // make 6 here, and the two ReshapedFields classes bring the full list to 12.
    std::vector<MonoBehaviour*> recorders = bases;
    recorders.insert(recorders.end(), deriveds.begin(), deriveds.end());
    std::vector<MonoBehaviour*> all = recorders;
    all.insert(all.end(), fixtureShapes.begin(), fixtureShapes.end());
    all.insert(all.end(), otherShapes.begin(), otherShapes.end());

    const struct
    {
        MonoClass* klass;
        std::vector<MonoBehaviour*> expected;
    } cases[] = {
        {base, recorders},
        {derived, deriveds},
        {fixtureShape, fixtureShapes},
        {otherShape, otherShapes},
        {m_Mono->GetCommonClasses().monoBehaviour, all},
    };
    // Twice: the second search meets the wrappers the first one handed out.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << mono_class_get_name(c.klass) << " in "
                                            << mono_image_get_name(mono_class_get_image(c.klass)) << ", round "
                                            << round);
            MonoArray* found = FindAllObjectsOfType(TypeOf(c.klass));
            ASSERT_NE(found, nullptr);
            // The array is typed by the class asked for, not by a common base: the search for
            // RecorderBase gives a RecorderBase array even though half of its elements are
            // DerivedRecorder.
            EXPECT_EQ(mono_object_get_class(reinterpret_cast<MonoObject*>(found)), mono_array_class_get(c.klass, 1));
            EXPECT_EQ(Found(found), IDsOf(c.expected));
        }
    }

    // Destroyed behaviours leave the results at once; the rest stay in order.
    DestroyObjectChecked(deriveds[1]);
    // The pointer is dead after the destruction, so it has to leave the list before IDsOf reads
    // it. Two derived behaviours remain.
    deriveds.erase(deriveds.begin() + 1);
    EXPECT_EQ(Found(FindAllObjectsOfType(TypeOf(derived))), IDsOf(deriveds));
    // Rebuilt rather than reused, because the old list still holds the destroyed pointer. The base
    // class now finds 3 + 2 = 5.
    recorders = bases;
    recorders.insert(recorders.end(), deriveds.begin(), deriveds.end());
    EXPECT_EQ(Found(FindAllObjectsOfType(TypeOf(base))), IDsOf(recorders));
}
} // namespace
