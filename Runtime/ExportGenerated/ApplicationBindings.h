#pragma once
// The engine's log callback while scripts registered a handler (HalvoEngine.Application's
// SetLogCallbackDefined): hands each message to the managed Application.CallLogCallback.

#include <string>

#include "Runtime/Utilities/LogAssert.h"

// Nothing without the script runtime; off the main thread only when installed as threaded.
void ForwardLogToScripts(const std::string& message, const std::string& stackTrace, LogType type);
