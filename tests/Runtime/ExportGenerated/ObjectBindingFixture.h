#pragma once
// The world of the Object, Component and GameObject binding suites: the script-behaviour world with the
// primitive's classes, the built-in tags, and the fixture calls of HalvoTests.ObjectCalls, each answering
// the member's result or the exception it raised.

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

typedef struct _MonoObject MonoObject;
typedef struct _MonoString MonoString;
typedef struct _MonoReflectionType MonoReflectionType;
class Transform;

struct CallOutcome
{
    MonoObject* value = nullptr;
    // The raised exception's class ("System.NullReferenceException") and message; empty when none.
    std::string exception;
    std::string message;
};

class ObjectBindingTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A static method of HalvoTests.ObjectCalls.
    CallOutcome Call(const char* method, std::initializer_list<void*> args);

    // An active game object with a transform, under parent when one is given.
    Halvo::GameObject& MakeGameObject(const char* name, Halvo::GameObject* parent = nullptr);
    // A component of the engine class (or a script behaviour running the fixture class) on the game object.
    Halvo::Component* AddEngineComponent(Halvo::GameObject& gameObject, int classID);
    MonoBehaviour* AddScript(Halvo::GameObject& gameObject, const char* className);

    // The managed forms of arguments.
    static MonoObject* Wrap(Object* object);
    static MonoString* Text(const char* text);
    MonoReflectionType* TypeOf(const char* engineClass);
    MonoReflectionType* FixtureTypeOf(const char* className);
    // The native object behind a result, null for null.
    static Object* NativeOf(MonoObject* wrapper);
    static std::string StringOf(MonoObject* value);
    static bool BoolOf(MonoObject* value);
    static int IntOf(MonoObject* value);
    // The natives behind the elements of an array result, in order.
    static std::vector<Object*> ElementsOf(MonoObject* array);
    static std::string ElementClassOf(MonoObject* array);

    // Live game objects, for "nothing was made".
    static int GameObjectCount();
};
