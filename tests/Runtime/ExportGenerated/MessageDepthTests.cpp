// Messages sent from their own receivers: a runaway recursion through SendMessage, SendMessageUpwards or
// BroadcastMessage stops at the nesting bound with one logged error, where it would otherwise overflow the
// main thread's stack.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/Runtime/ExportGenerated/ObjectBindingFixture.h"

namespace
{
class MessageDepthTest : public ObjectBindingTest
{
protected:
    MonoObject* Echo(const char* method, std::vector<void*> args)
    {
        MonoClass* klass = FixtureClass("MessageEcho");
        MonoMethod* found = mono_class_get_method_from_name(klass, method, static_cast<int>(args.size()));
        EXPECT_NE(nullptr, found) << method;
        if (found == nullptr)
            return nullptr;
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(found, nullptr, args.data(), &exception);
        EXPECT_EQ(nullptr, exception);
        return result;
    }
};

TEST_F(MessageDepthTest, RunawayMessagesStopAtTheBoundWithOneError)
{
    ASSERT_EQ(256, kMaxMessageDepth);
    Halvo::GameObject& echoer = MakeGameObject("Echoer");
    AddScript(echoer, "MessageEcho");
    const std::string refused = "Message Echo to Echoer not sent: messages are nested more than 256 deep. No "
                                "message is sent until the outermost one returns.";
    const struct
    {
        int how; // 0 SendMessage, 1 SendMessageUpwards, 2 BroadcastMessage
        int limit;
        int sendsPerLevel;
        const char* report; // deepest level, calls received
        bool logged;
    } cases[] = {
        {0, 1000000, 1, "256 256", true},
        {1, 1000000, 1, "256 256", true},
        {2, 1000000, 1, "256 256", true},
        // Two sends a level would make 2^256 calls: once refused, the rest unwinds without sending.
        {0, 1000000, 2, "256 256", true},
        {2, 1000000, 2, "256 256", true},
        // Exactly as deep as the bound allows: nothing refused, and the refusals above ended with their
        // outermost message.
        {0, 256, 1, "256 256", false},
        {1, 100, 1, "100 100", false},
        // Three levels of three sends each: 1 + 3 + 9 calls.
        {2, 3, 3, "3 13", false},
    };
    for (const auto& c : cases)
    {
        const size_t before = Logged().size();
        int how = c.how, limit = c.limit, sends = c.sendsPerLevel;
        Echo("Prepare", {&how, &limit, &sends});
        int level = 1;
        MonoObject* first = mono_value_box(mono_domain_get(), mono_get_int32_class(), &level);
        const CallOutcome sent = Call("Send", {Wrap(&echoer), &how, Text("Echo"), first});
        EXPECT_EQ("", sent.exception) << sent.message;
        EXPECT_EQ(c.report, ScriptingStringToUTF8(reinterpret_cast<MonoString*>(Echo("Report", {}))))
            << c.how << " " << c.sendsPerLevel;
        std::vector<std::string> logged;
        for (size_t i = before; i < Logged().size(); ++i)
        {
            const ScriptLogEntry& entry = Logged()[i];
            logged.push_back(entry.message);
            EXPECT_EQ(kLogModeError, entry.mode);
            EXPECT_EQ(echoer.GetInstanceID(), entry.instanceID);
        }
        EXPECT_EQ(c.logged ? std::vector<std::string>{refused} : std::vector<std::string>{}, logged)
            << c.how << " " << c.sendsPerLevel;
    }
}
} // namespace
