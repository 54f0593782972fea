/*
 * Describes the script object that goes on the spinner's game object and copies the hold time and
 * frame count into its managed fields, so the script holds the clip where the description says.
 */
#include "tools/SampleData/SampleSpinnerScript.h"

#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "tools/SampleData/SampleSpinner.h"

ScriptObjectSpec SampleSpinnerObject(const std::vector<Object*>& made)
{
    const SampleSpinner& spinner = GetSampleSpinner();
    ScriptObjectSpec spec;
    spec.className = kSampleSpinnerClass;
    spec.objectName = spinner.shape.name;
    spec.setFields = [](MonoObject* instance, MonoClass* klass)
    {
        MonoClassField* time = mono_class_get_field_from_name(klass, "heldTime");
        MonoClassField* frames = mono_class_get_field_from_name(klass, "heldFrames");
        // Both fields are looked up before either is written, so a missing one leaves the instance
        // untouched.
        if (time == nullptr || frames == nullptr)
            return false;
        // Mono copies a value type from an address, hence the locals.
        float heldTime = GetSampleSpinner().heldTime;
        int heldFrames = GetSampleSpinner().heldFrames;
        mono_field_set_value(instance, time, &heldTime);
        mono_field_set_value(instance, frames, &heldFrames);
        return true;
    };
    spec.gameObject = FindMadeGameObject(made, spinner.shape.name);
    return spec;
}
