/*
 * Describes the eased object by script class and object name alone.
 */
#include "tools/SampleData/SampleEaseScript.h"

ScriptObjectSpec SampleEaseObject()
{
    ScriptObjectSpec spec;
    spec.className = kSampleEaseClass;
    spec.objectName = kSampleEaseObjectName;
    return spec;
}
