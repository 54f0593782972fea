/*
 * Holds the one installed function that answers a behaviour's execution order, and falls back to 0
 * without it.
 */
#include "Runtime/BaseClasses/ScriptExecutionOrder.h"

#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
ScriptExecutionOrderFunction gScriptExecutionOrderFunction = nullptr;
}

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function)
{
    gScriptExecutionOrderFunction = function;
}

ScriptExecutionOrderFunction GetScriptExecutionOrderFunction()
{
    return gScriptExecutionOrderFunction;
}

int GetScriptExecutionOrder(Object& object)
{
    // The class test runs before the call because the function expects script behaviours only.
    if (gScriptExecutionOrderFunction == nullptr ||
        !Object::IsDerivedFrom(object.GetClassID(), CLASS_MonoBehaviour))
        return 0;
    return gScriptExecutionOrderFunction(object);
}
