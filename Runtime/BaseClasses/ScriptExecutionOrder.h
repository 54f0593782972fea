#pragma once
// The execution order of a script behaviour: the signed order of the script it runs, which the awake
// queue and the phase managers sort by. The object model does not know scripts, so the scripting host
// installs the function that answers it; until then, and for a behaviour without a script, it is 0.
//
// Threading: main thread only. The installed function must stay callable while it is installed.

class Object;

// Called only with objects whose class is the script behaviour class or derives from it.
typedef int (*ScriptExecutionOrderFunction)(Object& behaviour);

// Null removes the installed function.
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function);
ScriptExecutionOrderFunction GetScriptExecutionOrderFunction();

// The installed function's answer for a script behaviour; 0 for any other object or with none installed.
int GetScriptExecutionOrder(Object& object);
