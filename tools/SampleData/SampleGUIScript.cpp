/*
 * Describes the GUI object by script class and object name alone.
 */
#include "tools/SampleData/SampleGUIScript.h"

ScriptObjectSpec SampleGUIObject()
{
    ScriptObjectSpec spec;
    spec.className = kSampleGUIClass;
    spec.objectName = kSampleGUIObjectName;
    return spec;
}
