#pragma once
// The one program the camera's stand-in drawing uses until materials draw: positions only, one flat
// colour. The graphics side that knows the API makes it and installs it (SetSolidColorProgram); without
// one the cameras clear but draw no meshes. Main thread, with the drawing context current.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "core-math/Color.h"

class SolidColorProgram
{
public:
    virtual ~SolidColorProgram() {}

    // Makes the program current with the colour; false when it cannot draw (nothing is drawn then).
    virtual bool Bind(const ColorRGBAf& color) = 0;
    // Where the program expects the per-object built-ins; the device fills them before each draw.
    virtual const BuiltinShaderParamIndices& GetBuiltinIndices() const = 0;
};

// Not owned: the installer keeps it alive while cameras may draw and clears it (null) before deleting it.
void SetSolidColorProgram(SolidColorProgram* program);
SolidColorProgram* GetSolidColorProgram();
