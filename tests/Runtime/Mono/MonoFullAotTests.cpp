#include <string>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoRuntime.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

// The static modules linked into this suite.
extern "C" void* mono_aot_module_mscorlib_info;
extern "C" void* mono_aot_module_HalvoEngine_info;
extern "C" void* mono_aot_module_HalvoTestScripts_info;

namespace
{
// Full-AOT mode is set before the shared runtime starts; every case of the suite runs in it.
class FullAotEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        void** const modules[] = {static_cast<void**>(mono_aot_module_mscorlib_info),
                                  static_cast<void**>(mono_aot_module_HalvoEngine_info),
                                  static_cast<void**>(mono_aot_module_HalvoTestScripts_info)};
        PrepareFullAotScripting(modules, sizeof(modules) / sizeof(modules[0]));
    }
};
testing::Environment* const gFullAot = testing::AddGlobalTestEnvironment(new FullAotEnvironment);

MonoMethod* FixtureMethod(const char* className, const char* name, int parameterCount)
{
    MonoImage* image =
        ScriptingTestRuntime::LoadAssembly(ScriptingTestRuntime::FixtureAssemblyPath("HalvoTestScripts.dll"));
    MonoClass* found = image != nullptr ? mono_class_from_name(image, "HalvoTests", className) : nullptr;
    return found != nullptr ? mono_class_get_method_from_name(found, name, parameterCount) : nullptr;
}

MonoMethod* SmokeMethod(const char* name, int parameterCount)
{
    return FixtureMethod("Smoke", name, parameterCount);
}

// Plain script methods run from the compiled modules; nothing is compiled at run time (that would come
// back as an exception "Attempting to JIT compile ...").
TEST(MonoFullAot, ScriptMethodsRunWithoutCodeGeneration)
{
    (void)gFullAot;
    ASSERT_TRUE(IsFullAotScripting());
    LogCapture capture;
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);

    int a = 2;
    int b = 40;
    void* addArguments[] = {&a, &b};
    MonoObject* exception = nullptr;
    MonoMethod* add = SmokeMethod("Add", 2);
    ASSERT_NE(add, nullptr);
    MonoObject* result = mono_runtime_invoke(add, nullptr, addArguments, &exception);
    ASSERT_EQ(exception, nullptr) << ScriptingTestRuntime::ExceptionMessage(exception);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 42);

    float x = 16777216.0f;
    float y = 1.0f;
    void* sumArguments[] = {&x, &y};
    MonoMethod* sum = SmokeMethod("SumOfFloats", 2);
    ASSERT_NE(sum, nullptr);
    result = mono_runtime_invoke(sum, nullptr, sumArguments, &exception);
    ASSERT_EQ(exception, nullptr) << ScriptingTestRuntime::ExceptionMessage(exception);
    EXPECT_EQ(*static_cast<double*>(mono_object_unbox(result)), 16777217.0);

    void* throwArguments[] = {mono_string_new(mono_domain_get(), "compiled")};
    MonoMethod* thrower = SmokeMethod("Throw", 1);
    ASSERT_NE(thrower, nullptr);
    result = mono_runtime_invoke(thrower, nullptr, throwArguments, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ScriptingTestRuntime::ExceptionMessage(exception), "compiled");

    EXPECT_EQ(capture.Console().find("Attempting to JIT compile"), std::string::npos);
}

// The update passes call every behaviour of a class through one open delegate made at run time for its
// class: that works from the compiled modules too.
TEST(MonoFullAot, AnOpenDelegateMadeForAClassAtRunTimeIsCalled)
{
    ASSERT_TRUE(IsFullAotScripting());
    LogCapture capture;
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    MonoMethod* call = FixtureMethod("OpenCallProbe", "CallShared", 1);
    ASSERT_NE(call, nullptr);
    int times = 3;
    void* arguments[] = {&times};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(call, nullptr, arguments, &exception);
    ASSERT_EQ(exception, nullptr) << ScriptingTestRuntime::ExceptionMessage(exception);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 6);
    EXPECT_EQ(capture.Console().find("Attempting to JIT compile"), std::string::npos);
}
} // namespace
