// HalvoEngine.Debug: script logging. The 0x4000 bit of the modes marks an entry that comes from a script.

#include <string>

#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/Color.h"
#include "core-math/Vector3.h"

namespace
{
const char* const kDebugBindingsSource = "Runtime/ExportGenerated/DebugBindings";

int ScriptLogMode(int level)
{
    switch (level)
    {
    case 0:
        return kLogModeScriptLog;
    case 1:
        return kLogModeScriptWarning;
    default:
        return kLogModeScriptError;
    }
}

// The context is kept by id, as the log keeps it: no lookup, 0 for none.
void Debug_Internal_Log(int level, MonoString* message, ScriptingObjectWrapper* context)
{
    const InstanceID contextID = GetInstanceIDFromScriptingWrapper(context);
    const std::string text = ScriptingStringToUTF8(message);
    LogMessageString(text, 0, kDebugBindingsSource, __LINE__, ScriptLogMode(level), contextID);
}

// The player draws no debug lines.
void Debug_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*, const ColorRGBAf*, float, ScriptingBool)
{
}

const InternalCallEntry kDebugInternalCalls[] = {
    {"HalvoEngine.Debug::Internal_Log", reinterpret_cast<const void*>(&Debug_Internal_Log)},
    {"HalvoEngine.Debug::INTERNAL_CALL_DrawLine",
     reinterpret_cast<const void*>(&Debug_INTERNAL_CALL_DrawLine)},
};
} // namespace

InternalCallGroup GetDebugInternalCalls()
{
    return {kDebugInternalCalls, sizeof(kDebugInternalCalls) / sizeof(kDebugInternalCalls[0])};
}
