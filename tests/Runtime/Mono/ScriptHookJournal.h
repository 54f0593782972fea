#pragma once
// What the script behaviour suites' engine hooks noted, and managed objects made without a constructor.

#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

// The noted calls in order, one space apart; the list is empty afterwards.
inline std::string TakeHookCalls(std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& call : calls)
        text += (text.empty() ? "" : " ") + call;
    calls.clear();
    return text;
}

// A new instance of the class, its constructor not run (null for a null class).
inline MonoObject* NewManaged(MonoClass* klass)
{
    return klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
}
