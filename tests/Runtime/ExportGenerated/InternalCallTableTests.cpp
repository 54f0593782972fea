#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/Runtime/ExportGenerated/BindingTestSupport.h"

namespace
{
typedef BindingTest InternalCallTableTest;

// The native table and the engine assembly's externs name the same calls, each once: a managed extern
// without a native would fail when first called, a native without an extern is dead weight.
TEST_F(InternalCallTableTest, TableMatchesTheEngineAssemblyBothWays)
{
    MonoArray* names =
        reinterpret_cast<MonoArray*>(CallStatic("InternalCallCensus", "EngineInternalCalls", nullptr, 0));
    ASSERT_NE(nullptr, names);
    std::multiset<std::string> managed;
    for (uintptr_t i = 0; i < GetScriptingArraySize(names); ++i)
        managed.insert(
            ScriptingStringToUTF8(reinterpret_cast<MonoString*>(GetScriptingArrayObjectElement(names, i))));

    size_t count = 0;
    const InternalCallEntry* entries = GetAllInternalCalls(&count);
    std::map<std::string, int> native;
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_NE(nullptr, entries[i].function) << entries[i].name;
        ++native[entries[i].name];
    }

    for (const auto& entry : native)
    {
        EXPECT_EQ(1, entry.second) << "registered more than once: " << entry.first;
        EXPECT_EQ(1u, managed.count(entry.first)) << "no managed extern for the native " << entry.first;
    }
    for (const std::string& name : managed)
        EXPECT_EQ(1u, native.count(name)) << "no native for the managed extern " << name;
    EXPECT_EQ(managed.size(), count);
}
} // namespace
