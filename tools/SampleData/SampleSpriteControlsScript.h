#pragma once
// The sample's sprite controls script object (SampleSpriteControls.h), stored with their places and colours.

#include "tools/SampleData/SampleScripts.h"

ScriptObjectSpec SampleSpriteControlsObject();
