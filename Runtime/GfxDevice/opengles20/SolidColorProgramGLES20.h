#pragma once
// The camera stand-in's flat-colour program on OpenGL ES 2.0: a GLSL program of its own, positions at
// attribute 0 ("_glesVertex") moved by glstate_matrix_mvp, which the device fills before each draw.
// Main thread, with the context current while it is made, bound and destroyed.

#include "Runtime/Camera/SolidColorProgram.h"

class SolidColorProgramGLES20 : public SolidColorProgram
{
public:
    // Null (logged) when the program does not compile or link.
    static SolidColorProgramGLES20* Create();
    ~SolidColorProgramGLES20() override;

    bool Bind(const ColorRGBAf& color) override;
    const BuiltinShaderParamIndices& GetBuiltinIndices() const override { return m_Indices; }

    unsigned GetProgramName() const { return m_Program; }

private:
    SolidColorProgramGLES20() : m_Program(0), m_ColorLocation(-1) {}

    unsigned m_Program;
    int m_ColorLocation;
    BuiltinShaderParamIndices m_Indices;
};

// Makes the program and installs it for the cameras (SetSolidColorProgram); false (nothing installed)
// when it cannot be made. Uninstall clears the cameras' program and destroys it.
bool InstallSolidColorProgramGLES20();
void UninstallSolidColorProgramGLES20();
