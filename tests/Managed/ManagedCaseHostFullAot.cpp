// The case host in full-AOT mode: the core library, the engine assembly, the runner and the value cases
// are compiled ahead of time and linked in, and the runtime runs them with no code generation. Every class
// named in HALVO_CASE_CLASSES (separated by ';') runs in one process, so the float rules are shown to hold
// for compiled code as they do under the JIT.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoRuntime.h"
#include "tests/Managed/ManagedCaseHost.h"

extern "C" void* mono_aot_module_mscorlib_info;
extern "C" void* mono_aot_module_HalvoEngine_info;
extern "C" void* mono_aot_module_HalvoCaseRunner_info;
extern "C" void* mono_aot_module_HalvoValueCases_info;

namespace
{
// The mode is set before the runtime starts.
class FullAotEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        void** const modules[] = {static_cast<void**>(mono_aot_module_mscorlib_info),
                                  static_cast<void**>(mono_aot_module_HalvoEngine_info),
                                  static_cast<void**>(mono_aot_module_HalvoCaseRunner_info),
                                  static_cast<void**>(mono_aot_module_HalvoValueCases_info)};
        PrepareFullAotScripting(modules, sizeof(modules) / sizeof(modules[0]), true);
    }
};
testing::Environment* const gFullAot = testing::AddGlobalTestEnvironment(new FullAotEnvironment);
} // namespace

typedef ManagedCaseHost ManagedCaseHostFullAot;

TEST_F(ManagedCaseHostFullAot, RunFixtureClasses)
{
    (void)gFullAot;
    ASSERT_TRUE(IsFullAotScripting());
    const char* names = std::getenv("HALVO_CASE_CLASSES");
    ASSERT_TRUE(names != nullptr && *names != '\0') << "name the classes with HALVO_CASE_CLASSES (a;b;c)";
    std::istringstream list(names);
    std::string className;
    while (std::getline(list, className, ';'))
    {
        std::string report;
        const int failed = RunFixtureClass(className, &report);
        std::fputs(report.c_str(), stdout);
        std::fflush(stdout);
        EXPECT_EQ(0, failed) << className << " has failing cases in full-AOT mode (above)";
        EXPECT_EQ(std::string::npos, report.find("Attempting to JIT compile")) << className;
    }
}
