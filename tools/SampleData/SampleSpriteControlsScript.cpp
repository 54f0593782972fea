/*
 * Describes the script object for the sprite controls and, through its setFields callback, copies
 * the shared description into the managed instance, converting pixels to floats and packing each
 * cell's colour into one int.
 */
#include "tools/SampleData/SampleSpriteControlsScript.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "tools/SampleData/SampleSpriteControls.h"

namespace
{
// The value is the address of data laid out as the managed field's type, since Mono copies as many
// bytes as the field holds.
bool SetField(MonoObject* instance, MonoClass* klass, const char* name, void* value)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    if (field == nullptr)
        return false;
    mono_field_set_value(instance, field, value);
    return true;
}

// Packs as 0xRRGGBB and drops alpha: the first cell, 230, 60, 60, becomes 0xE63C3C.
int PackColor(const unsigned char color[4])
{
    return (color[0] << 16) | (color[1] << 8) | color[2];
}
} // namespace

ScriptObjectSpec SampleSpriteControlsObject()
{
    ScriptObjectSpec spec;
    spec.className = kSampleSpriteControlsClass;
    spec.objectName = kSampleSpriteControlsObjectName;
    spec.setFields = [](MonoObject* instance, MonoClass* klass) {
        const SampleSpriteControls& controls = GetSampleSpriteControls();
        float composite[2] = {static_cast<float>(controls.compositePixel[0]),
                              static_cast<float>(controls.compositePixel[1])};
        float player[2] = {static_cast<float>(controls.playerPixel[0]), static_cast<float>(controls.playerPixel[1])};
        float side = controls.sidePixels;
        float distance = controls.distance;
        int shown = controls.shownCell;
        int cells[4];
        for (int i = 0; i < 4; ++i)
            cells[i] = PackColor(controls.cellColors[i]);
        // The chain stops at the first missing field and returns false; fields set before it keep
        // their new values.
        return SetField(instance, klass, "compositePixel", composite) && SetField(instance, klass, "playerPixel", player) &&
               SetField(instance, klass, "sidePixels", &side) && SetField(instance, klass, "distance", &distance) &&
               SetField(instance, klass, "shownCell", &shown) && SetField(instance, klass, "cell0", &cells[0]) &&
               SetField(instance, klass, "cell1", &cells[1]) && SetField(instance, klass, "cell2", &cells[2]) &&
               SetField(instance, klass, "cell3", &cells[3]);
    };
    return spec;
}
