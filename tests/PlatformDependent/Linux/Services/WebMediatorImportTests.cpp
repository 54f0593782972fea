/*
 * Drives the web view plugin from managed code, to show that script calls reach the native entry
 * points with their arguments intact. The test loads a script assembly, invokes the methods of its
 * WebMediator class through the Mono embedding API, and reads the native records to see the
 * effect. The profile and game view are set up first because the web view's frame derives from
 * them, and Install precedes the calls that act on the view.
 */
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/ViewRecord.h"
#include "PlatformDependent/Linux/Services/WebViewPlugin.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
// Keeps the entry points linked into the executable, where "__Internal" finds them.
void* const kEntryPoints[] = {
    reinterpret_cast<void*>(&_WebViewPluginInstall), reinterpret_cast<void*>(&_WebViewPluginLoadUrl),
    reinterpret_cast<void*>(&_WebViewPluginSetVisibility), reinterpret_cast<void*>(&_WebViewPluginSetMargins),
    reinterpret_cast<void*>(&_WebViewPluginPollMessage),
};

// Invokes without an instance, so it suits static methods only; count picks the overload by its
// number of parameters. A managed exception is caught and reported as a test failure. Null can
// also be an ordinary result, as when no message is waiting.
MonoObject* Call(MonoClass* klass, const char* name, int count, void** arguments)
{
    MonoMethod* method = mono_class_get_method_from_name(klass, name, count);
    EXPECT_NE(method, nullptr) << name;
    if (method == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr) << name << ": " << ScriptingTestRuntime::ExceptionMessage(exception);
    return result;
}

TEST(WebMediatorImportTest, TheFiveEntryPointsResolveFromScripts)
{
    // Reading the array keeps it in use; an internal constant that nothing reads may be discarded,
    // along with its references to the entry points.
    ASSERT_NE(kEntryPoints[0], nullptr);
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    MonoImage* image =
        ScriptingTestRuntime::LoadAssembly(ScriptingTestRuntime::FixtureAssemblyPath("HalvoServicesTestScripts.dll"));
    ASSERT_NE(image, nullptr);
    MonoClass* mediator = mono_class_from_name(image, "HalvoServicesTests", "WebMediator");
    ASSERT_NE(mediator, nullptr);

    DeviceProfile profile;
    profile.scale = 2.0f;
    SetDeviceProfile(profile);
    CreateGameView();

    Call(mediator, "Install", 0, nullptr);
    ASSERT_NE(GetPluginWebView(), nullptr);
    // Mono takes a reference type as the object pointer itself, but value types, such as the flag
    // and margins below, by address.
    void* url[] = {mono_string_new(mono_domain_get(), "http://127.0.0.1/page")};
    Call(mediator, "LoadUrl", 1, url);
    EXPECT_EQ(GetPluginWebView()->url, "http://127.0.0.1/page");
    MonoBoolean visible = 1;
    void* visibility[] = {&visible};
    Call(mediator, "SetVisibility", 1, visibility);
    EXPECT_FALSE(GetPluginWebView()->hidden);
    int left = 20, top = 40, right = 20, bottom = 40;
    MonoBoolean swapped = 0;
    void* margins[] = {&left, &top, &right, &bottom, &swapped};
    Call(mediator, "SetMargins", 5, margins);
    // At scale 2 the left margin of 20 becomes 10, and the vertical margins of 40 take 20 each
    // from a height of 480, leaving 440.
    EXPECT_FLOAT_EQ(GetPluginWebView()->x, 10.0f);
    EXPECT_FLOAT_EQ(GetPluginWebView()->height, 440.0f);

    EXPECT_EQ(Call(mediator, "PollMessage", 0, nullptr), nullptr);
    PostWebViewPageMessage("table 4");
    MonoObject* message = Call(mediator, "PollMessage", 0, nullptr);
    ASSERT_NE(message, nullptr);
    char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(message));
    EXPECT_STREQ(text, "table 4");
    // The converted text is a separate buffer owned by the caller, to be released with Mono's own
    // free function.
    mono_free(text);

    ResetWebViewPlugin();
    ResetDeviceProfile();
    GetGameViewRecord() = ViewRecord();
}
} // namespace
