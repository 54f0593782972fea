#pragma once
// What the transform, math and camera binding suites share: the binding fixture with lights, render
// textures and a render manager beside its classes, calls of the fixture scripts with their results
// unboxed, and a byte-for-byte comparison of values.

#include <cstring>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "tests/Runtime/ExportGenerated/BindingTestSupport.h"

class RenderManager;

class XformBindingTest : public BindingTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Calls a static fixture method; the arguments are pointers to values or managed references.
    MonoObject* Call(const char* className, const char* methodName, std::initializer_list<void*> args)
    {
        void* values[10] = {};
        int count = 0;
        for (void* arg : args)
            values[count++] = arg;
        return CallStatic(className, methodName, values, count);
    }

    // The boxed value-type result, copied out.
    template <class T> T Value(MonoObject* boxed)
    {
        T value{};
        EXPECT_NE(nullptr, boxed);
        if (boxed != nullptr)
            std::memcpy(&value, mono_object_unbox(boxed), sizeof(T));
        return value;
    }

    // The full name of the exception a fixture method raises; "" when it returns.
    std::string Raised(const char* className, const char* methodName, std::initializer_list<void*> args);

    // A game object with a transform (and the other named components), active, destroyed after the test.
    Halvo::GameObject* Make(const char* name, const char* component = nullptr);
    Transform& TransformOf(Halvo::GameObject& gameObject);
    ScriptingObjectWrapper* Wrap(Object& object) { return Connect(object); }

    // The number of natives whose names start with the prefix.
    static size_t CountNatives(const char* prefix);

    RenderManager* m_RenderManager = nullptr;
    std::vector<InstanceID> m_Made;
};

template <class T> bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
