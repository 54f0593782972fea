/*
 * Builds GL programs from GLSL text and feeds them their uniforms. GlslGpuProgramGLES20 links the
 * text as variant 0, records its active uniforms as parameters, and makes a patched variant for a
 * fog mode when Apply first meets that mode. FixedFunctionProgramGLES20 links two shaders it is
 * handed and records uniforms by simpler rules. Both Apply methods make their program current and
 * then look up and send the values, in that order, because glUniform calls act on the current
 * program. All of it needs a current GL context, destructors included.
 */
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "External/glazework/Library/PropertySheet.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GLSLUtilitiesGLES20.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// GLSL ES gives floats in fragment shaders no default precision, so CompileFragmentShader puts
// this line before the text; vertex shaders have a default.
const char* const kPrecisionLine = "precision mediump float;\n";
// The name and log limits are what GL may write; the buffers are made one longer, so the text in
// them stays terminated.
const int kMaxUniformNameLength = 1024;
const int kMaxAttributeNameLength = 256;
const int kMaxInfoLogLength = 4096;
// The error text in CollectUniforms names this number too, so the two have to change together.
const int kMaxUniformArraySize = 99;

// Ties an attribute name to its fixed GL location and to the shader channel and component recorded
// for it.
struct AttributeRow
{
    const char* name;
    int location; // -1: none
    const char* channel;
    // In the texture coordinate rows this is the location plus 2, for example 3 and 5 for
    // TexCoord. The tangent code in BindVertexAttributes relies on that to get from a component to
    // a location.
    int component;
};

// Only Vertex, Color, Normal, TexCoord and TexCoord1 name shader channels; the others bind no channel.
const AttributeRow kAttributeTable[] = {
    {"_glesVertex", 0, "Vertex", 1},
    {"_glesColor", 1, "Color", 2},
    {"_glesNormal", 2, "Normal", 3},
    {"_gles_unused__", -1, nullptr, 4},
    {"_glesMultiTexCoord0", 3, "TexCoord", 5},
    {"_glesMultiTexCoord1", 4, "TexCoord1", 6},
    {"_glesMultiTexCoord2", 5, "TexCoord2", 7},
    {"_glesMultiTexCoord3", 6, "TexCoord3", 8},
    {"_glesMultiTexCoord4", 7, "TexCoord4", 9},
    {"_glesMultiTexCoord5", 8, "TexCoord5", 10},
    {"_glesMultiTexCoord6", 9, "TexCoord6", 11},
    {"_glesMultiTexCoord7", 10, "TexCoord7", 12},
};

const int kTangentChannel = 5;

// Pairs a name used in GLSL with the name its value is looked up by. The strings own their text,
// so pointers into the static table stay valid.
struct BuiltinUniformRow
{
    std::string glslName;
    std::string engineName;
};

// The 31 rows: filled once, searched linearly by exact name.
const std::vector<BuiltinUniformRow>& BuiltinUniformTable()
{
    // Built by the lambda on the first call and only read afterwards, which is what lets
    // GetBuiltinUniformName hand out pointers into it.
    static const std::vector<BuiltinUniformRow> table = []
    {
        std::vector<BuiltinUniformRow> rows = {
            {"gl_ProjectionMatrix", "glstate_matrix_projection"},
            {"gl_NormalMatrix", "_glesNormalMatrix"},
            {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
            {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
            {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
            {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
        };
        // The rows add up as 6 matrices above, 8 texture matrices here, 4 fields for each of 4
        // lights, and 1 ambient colour.
        for (int i = 0; i < 8; ++i)
            rows.push_back(
                {"gl_TextureMatrix" + std::to_string(i), "glstate_matrix_texture" + std::to_string(i)});
        const char* const kLightFields[4][2] = {{"diffuse", "halvo_LightColor"},
                                                {"position", "halvo_LightPosition"},
                                                {"spotDirection", "glstate_light%d_spotDirection"},
                                                {"atten", "halvo_LightAtten"}};
        for (const auto& field : kLightFields)
            for (int i = 0; i < 4; ++i)
            {
                // A name with a %d takes the light index there, the others take it at the end:
                // light 2 gives glstate_light2_spotDirection, but halvo_LightColor2.
                std::string engineName = field[1];
                const size_t mark = engineName.find("%d");
                if (mark != std::string::npos)
                    engineName.replace(mark, 2, std::to_string(i));
                else
                    engineName += std::to_string(i);
                rows.push_back({"_glesLightSource[" + std::to_string(i) + "]." + field[0], engineName});
            }
        rows.push_back({"_glesLightModel.ambient", "glstate_lightmodel_ambient"});
        return rows;
    }();
    return table;
}

std::string ReadInfoLog(GLuint object, bool isProgram)
{
    std::vector<char> log(kMaxInfoLogLength + 1, '\0');
    GLsizei length = 0;
    if (isProgram)
        gGL.glGetProgramInfoLog(object, kMaxInfoLogLength, &length, log.data());
    else
        gGL.glGetShaderInfoLog(object, kMaxInfoLogLength, &length, log.data());
    // A length outside the buffer counts as no log, so the string never reads past it.
    if (length < 0 || length > kMaxInfoLogLength)
        length = 0;
    return std::string(log.data(), static_cast<size_t>(length));
}

// The compiler's or linker's words, after the text they are about when one is given.
void ReportGLSLLog(GLuint object, bool isProgram, const char* text)
{
    const std::string log = ReadInfoLog(object, isProgram);
    // Without a log nothing is printed, not even the source.
    if (log.empty())
        return;
    if (text != nullptr)
    {
        ConsolePrintf("-------- GLSL source: \n");
        PrintLines(text);
    }
    ConsolePrintf("-------- GLSL error: %s\n\n", log.c_str());
}

std::string ReadShaderSource(GLuint shader)
{
    GLint length = 0;
    gGL.glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    // Covers a shader without source as well as a failed query, which leaves the 0 set above.
    if (length <= 0)
        return std::string();
    std::vector<char> source(static_cast<size_t>(length) + 1, '\0');
    GLsizei written = 0;
    gGL.glGetShaderSource(shader, length, &written, source.data());
    // Built up to the first null, because the length GL reports includes the terminator.
    return std::string(source.data());
}

bool LinkProgram(GLuint program)
{
    LinkProgramGLES20(program);
    // Starts as false, so a status query that fails counts as not linked.
    GLint linked = GL_FALSE;
    gGL.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}

bool EndsWithFirstElement(const std::string& name)
{
    // Needs at least one character before the brackets: "a[0]" passes, a bare "[0]" does not.
    return name.size() >= 4 && name.compare(name.size() - 3, 3, "[0]") == 0;
}

// Returns 0 for types that are not float vectors, which RegisterValue takes as the sign to try a
// matrix.
int VectorDimension(GLenum type)
{
    switch (type)
    {
    case GL_FLOAT:
        return 1;
    case GL_FLOAT_VEC2:
        return 2;
    case GL_FLOAT_VEC3:
        return 3;
    case GL_FLOAT_VEC4:
        return 4;
    default:
        return 0;
    }
}

int MatrixSize(GLenum type)
{
    return type == GL_FLOAT_MAT3 ? 3 : type == GL_FLOAT_MAT4 ? 4 : 0;
}

// Types that are neither float vectors nor 3x3 or 4x4 float matrices, such as integers, booleans
// and samplers, register nothing, so no value is sent for them later.
void RegisterValue(GpuProgramParameters& params, GLenum type, int location, const char* name)
{
    if (const int dimension = VectorDimension(type))
        params.AddVectorParam(location, dimension, name);
    else if (const int size = MatrixSize(type))
        params.AddMatrixParam(location, name, size, size);
}

// The uniforms of a linked program as parameters. GLSL programs skip the fog uniforms and gl_ names,
// expand arrays and give samplers their units; generated programs register every value uniform.
void CollectUniforms(GLuint program, GpuProgramParameters& params, bool glslRules)
{
    // The glUniform1i for samplers below acts on the current program, so this has to come before
    // the loop.
    UseProgramGLES20(program);
    GLint count = 0;
    gGL.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    std::vector<char> nameBuffer(kMaxUniformNameLength + 1, '\0');
    for (GLint i = 0; i < count; ++i)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        std::fill(nameBuffer.begin(), nameBuffer.end(), '\0');
        gGL.glGetActiveUniform(program, static_cast<GLuint>(i), kMaxUniformNameLength, &length, &size, &type,
                               nameBuffer.data());
        const std::string glName(nameBuffer.data());
        // Apply sends the fog uniforms itself through their own locations, so they must not become
        // parameters that are looked up by name.
        if (glslRules && (glName == "_halvo_FogParams" || glName == "_halvo_FogColor"))
            continue;
        const char* builtinName = GetBuiltinUniformName(glName.c_str());
        const std::string name = builtinName != nullptr ? std::string(builtinName) : glName;
        // Tested after the translation, so only gl_ names without a table row are dropped:
        // gl_ModelViewMatrix has become glstate_matrix_modelview0 by now and stays.
        if (glslRules && name.compare(0, 3, "gl_") == 0)
            continue;
        // GL knows the uniform by its GLSL name, so the location is asked with that and not with
        // the translated one.
        const GLint location = gGL.glGetUniformLocation(program, glName.c_str());

        if (!glslRules)
        {
            // Samplers pass through here without effect; FixedFunctionProgramGLES20 gives them
            // their units itself.
            RegisterValue(params, type, location, name.c_str());
            continue;
        }

        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE)
        {
            // The number of textures so far is the next free unit: 0 for the first sampler, then
            // 1. ApplyGpuProgramParametersGLES20 uses the list index as the unit, so the order of
            // the list must match these numbers.
            const int unit = static_cast<int>(params.GetTextureParams().size());
            gGL.glUniform1i(location, unit);
            params.AddTextureParam(unit, -1, name.c_str(), type == GL_SAMPLER_2D ? kTexDim2D : kTexDimCUBE);
            continue;
        }

        // GL reports an array by its first element, so the ending marks an array even when its
        // size is 1.
        const bool isArray = size > 1 || EndsWithFirstElement(glName);
        if (!isArray)
        {
            RegisterValue(params, type, location, name.c_str());
            continue;
        }
        if (size > kMaxUniformArraySize)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            // The first 99 elements are still registered; those after them get no parameter.
            size = kMaxUniformArraySize;
        }
        // Colors[0] is known as Colors0 (a single element) or Colors0, Colors1 ... (an array).
        std::string baseName = glName;
        if (EndsWithFirstElement(baseName))
            baseName.erase(baseName.size() - 3);
        if (size < 2)
        {
            RegisterValue(params, type, location, (baseName + "0").c_str());
            continue;
        }
        for (GLint element = 0; element < size; ++element)
        {
            const std::string index = std::to_string(element);
            // Each element is asked for by name, because GL does not promise that the locations of
            // an array follow one another.
            const GLint elementLocation =
                gGL.glGetUniformLocation(program, (baseName + "[" + index + "]").c_str());
            RegisterValue(params, type, elementLocation, (baseName + index).c_str());
        }
    }
}

// Binds the table's attributes found in the text and fills the channel assignments; false (logged) when
// the text needs an attribute past the device's maximum.
bool BindVertexAttributes(GLuint program, const std::string& text, ChannelAssignments& bindings)
{
    for (const AttributeRow& row : kAttributeTable)
    {
        // A plain substring search, so a name that stands only in a comment counts as used.
        if (text.find(row.name) == std::string::npos)
            continue;
        // The row with location -1 is refused here as well. With a maximum of 8 attributes,
        // _glesMultiTexCoord5 at location 8 is the first that no longer fits.
        if (row.location < 0 || row.location >= gGraphicsCaps.maxVertexAttribs)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        // A bound location takes effect at the next link, so this function has to run before
        // LinkProgram.
        gGL.glBindAttribLocation(program, static_cast<GLuint>(row.location), row.name);
        const int channel = row.channel != nullptr ? ParseChannelName(row.channel) : -1;
        if (channel >= 0)
            bindings.Bind(channel, row.component);
    }
    // Declared and used: a tangent input takes the first free texture-coordinate component.
    size_t tangents = 0;
    for (size_t at = text.find("TANGENT"); at != std::string::npos && tangents < 2;
         at = text.find("TANGENT", at + 1))
        ++tangents;
    if (tangents >= 2)
    {
        // Components 7 to 11 are those of TexCoord2 to TexCoord6, and component - 2 is the
        // matching location: component 7 gives location 5. If all five have a source already, the
        // tangent stays unbound and the result is still true.
        for (int component = 7; component <= 11; ++component)
        {
            if (bindings.GetSourceForTarget(component) >= 0)
                continue;
            bindings.Bind(kTangentChannel, component);
            gGL.glBindAttribLocation(program, static_cast<GLuint>(component - 2), "_glesTANGENT");
            break;
        }
    }
    return true;
}
} // namespace

// Null means the name has no translation, and CollectUniforms then keeps the GLSL name. The
// returned text belongs to the static table and must not be freed.
const char* GetBuiltinUniformName(const char* glslName)
{
    if (glslName == nullptr)
        return nullptr;
    for (const BuiltinUniformRow& row : BuiltinUniformTable())
        if (row.glslName == glslName)
            return row.engineName.c_str();
    return nullptr;
}

// Returns -1 for null, for an unknown name and for the row without a location alike, so callers
// cannot tell these apart.
int GetFixedAttributeLocation(const char* attributeName)
{
    if (attributeName == nullptr)
        return -1;
    for (const AttributeRow& row : kAttributeTable)
        if (std::strcmp(row.name, attributeName) == 0)
            return row.location;
    return -1;
}

bool CompileGLSLShader(unsigned shader, const char* text)
{
    // The null length array makes GL read up to the terminator. GL copies the source, so the
    // caller's text may go once this returns.
    gGL.glShaderSource(shader, 1, &text, nullptr);
    gGL.glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gGL.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return true;
    ReportGLSLLog(shader, false, text);
    return false;
}

GpuProgram* CreateGlslGpuProgramGLES20(SubProgram* subProgram, const std::string& text)
{
    // Nothing here keeps the pointer, so it is the caller's to delete. An object comes back even
    // when compiling fails; the failure shows in m_NotSupported.
    return new GlslGpuProgramGLES20(subProgram, text);
}

// ---------------------------------------------------------------------------------------------------------
// GlslGpuProgramGLES20

GlslGpuProgramGLES20::GlslGpuProgramGLES20(SubProgram* subProgram, const std::string& text)
    : m_SubProgram(subProgram)
{
    // Without a sub-program the object makes and owns one. One that is passed in is only borrowed
    // and has to outlive this object.
    if (m_SubProgram == nullptr)
    {
        m_OwnedSubProgram.reset(new SubProgram());
        m_SubProgram = m_OwnedSubProgram.get();
    }
    m_SubProgram->SetFogVariants(true);
    // Done before the early returns below, because the destructor goes through all modes and needs
    // zeros for those that were not built.
    for (int mode = 0; mode < kFogModeCount; ++mode)
    {
        m_Programs[mode] = 0;
        m_VertexShaders[mode] = 0;
        m_FragmentShaders[mode] = 0;
        m_FogColorLocations[mode] = -1;
        m_FogParamsLocations[mode] = -1;
        m_FogFailed[mode] = false;
    }
    m_Kind = kGpuProgramKindGLSLES;
    if (!gGraphicsCaps.hasGLSL)
    {
        m_NotSupported = true;
        return;
    }
    // Empty text leaves program 0 without marking it unsupported; Apply then returns before it
    // touches GL.
    if (text.empty())
        return;

    // Created before anything is compiled, because CompileVertexShader binds the attribute
    // locations on it.
    m_Programs[0] = gGL.glCreateProgram();
    std::string vertex, fragment;
    SplitGLSLProgramText(text, vertex, fragment);

    bool ok = CompileVertexShader(0, vertex) && CompileFragmentShader(0, fragment);
    if (ok)
    {
        gGL.glAttachShader(m_Programs[0], m_VertexShaders[0]);
        gGL.glAttachShader(m_Programs[0], m_FragmentShaders[0]);
        ok = LinkProgram(m_Programs[0]);
        if (ok)
        {
            // Kept only after a successful link: GetFogVariant patches these texts, and an empty
            // m_VertexText tells it that there is nothing to patch.
            m_VertexText = vertex;
            m_SourceText = fragment;
        }
        else
        {
            ReportGLSLLog(m_Programs[0], true, nullptr);
            // Read back from GL, so the print shows what was compiled, including the added
            // precision line.
            ConsolePrintf("Vertex Shader:\n%s\n", ReadShaderSource(m_VertexShaders[0]).c_str());
            ConsolePrintf("Fragment Shader:\n%s\n", ReadShaderSource(m_FragmentShaders[0]).c_str());
        }
    }
    if (!ok)
    {
        // Nothing of an unlinked program may become current: its GL objects go now.
        ErrorString("GLSL program failed to compile or link and is not used");
        DeleteVariant(0);
        m_NotSupported = true;
        return;
    }
    GpuProgramParameters& params = m_SubProgram->GetParams(0);
    CollectUniforms(m_Programs[0], params, true);
    // The program stays linked in this case, but Apply refuses to use it.
    if (static_cast<int>(params.GetTextureParams().size()) > gGraphicsCaps.maxTexUnits)
        m_NotSupported = true;
}

GlslGpuProgramGLES20::~GlslGpuProgramGLES20()
{
    for (int mode = 0; mode < kFogModeCount; ++mode)
        DeleteVariant(mode);
}

// Also works on a variant that is only half built or not built at all. GL keeps an attached shader
// until its program goes, so the shaders may be deleted first. The handles return to zero, so the
// destructor can call this again after a failed build.
void GlslGpuProgramGLES20::DeleteVariant(int mode)
{
    if (m_VertexShaders[mode] != 0)
        gGL.glDeleteShader(m_VertexShaders[mode]);
    if (m_FragmentShaders[mode] != 0)
        gGL.glDeleteShader(m_FragmentShaders[mode]);
    DeleteProgramGLES20(m_Programs[mode]);
    m_VertexShaders[mode] = 0;
    m_FragmentShaders[mode] = 0;
    m_Programs[mode] = 0;
}

GpuProgramParameters& GlslGpuProgramGLES20::GetParams(int fogMode)
{
    return m_SubProgram->GetParams(fogMode);
}

bool GlslGpuProgramGLES20::CompileVertexShader(int mode, const std::string& text)
{
    m_VertexShaders[mode] = gGL.glCreateShader(GL_VERTEX_SHADER);
    // Comes before compiling, so text with too many attributes is refused early. The shader object
    // already made stays in m_VertexShaders, where DeleteVariant finds it. The channel bindings
    // belong to the sub-program and are shared by the fog modes.
    if (!BindVertexAttributes(m_Programs[mode], text, m_SubProgram->GetBindings()))
        return false;
    if (CompileGLSLShader(m_VertexShaders[mode], text.c_str()))
        return true;
    ConsolePrintf("GLES20: failed to compile vertex shader:\n%s\n", text.c_str());
    return false;
}

bool GlslGpuProgramGLES20::CompileFragmentShader(int mode, const std::string& text)
{
    // Line numbers in the compiler's log count the precision line, so they are one higher than in
    // the text passed in; the error below therefore prints the full text.
    const std::string full = kPrecisionLine + text;
    m_FragmentShaders[mode] = gGL.glCreateShader(GL_FRAGMENT_SHADER);
    if (CompileGLSLShader(m_FragmentShaders[mode], full.c_str()))
        return true;
    ConsolePrintf("GLES20: failed to compile fragment shader:\n%s\n", full.c_str());
    return false;
}

// Returns the mode once its program is ready, building it on the first request, or 0 for the
// program without fog. A failure is remembered, so a mode is tried only once.
int GlslGpuProgramGLES20::GetFogVariant(int mode)
{
    if (mode < 1 || mode >= kFogModeCount)
        return 0;
    if (m_FogFailed[mode] || m_VertexText.empty())
        return 0;
    if (m_Programs[mode] != 0)
        return mode;

    // Copies, because the patch is for this mode alone and the kept texts have to serve the other
    // modes.
    std::string vertex = m_VertexText;
    std::string fragment = m_SourceText;
    size_t varyings = 0;
    for (size_t at = vertex.find("varying "); at != std::string::npos; at = vertex.find("varying ", at + 1))
        ++varyings;
    // Two more varyings must fit beside those counted: with 6 in the text, the device needs at
    // least 8. Each occurrence of the word counts as one, whatever type it declares.
    const bool perVertexColor = gGraphicsCaps.maxVaryingVectors >= static_cast<int>(2 + varyings);
    if (!PatchGLSLForFog(vertex, fragment, mode, perVertexColor))
    {
        m_FogFailed[mode] = true;
        return 0;
    }

    m_Programs[mode] = gGL.glCreateProgram();
    bool ok = CompileVertexShader(mode, vertex) && CompileFragmentShader(mode, fragment);
    if (ok)
    {
        // The variant reads the same vertex arrays as the program as written.
        GLint count = 0;
        // The locations come from program 0, which is linked and so has its final ones, and they
        // have to be bound before the variant links below. Otherwise the linker could place
        // attributes differently, and vertex arrays set up for one program would not suit the
        // other.
        gGL.glGetProgramiv(m_Programs[0], GL_ACTIVE_ATTRIBUTES, &count);
        char name[kMaxAttributeNameLength + 1];
        for (GLint i = 0; i < count; ++i)
        {
            std::memset(name, 0, sizeof(name));
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            gGL.glGetActiveAttrib(m_Programs[0], static_cast<GLuint>(i), kMaxAttributeNameLength, &length,
                                  &size, &type, name);
            const GLint location = gGL.glGetAttribLocation(m_Programs[0], name);
            // Built-in attributes report -1 and cannot be bound.
            if (location >= 0)
                gGL.glBindAttribLocation(m_Programs[mode], static_cast<GLuint>(location), name);
        }
        gGL.glAttachShader(m_Programs[mode], m_VertexShaders[mode]);
        gGL.glAttachShader(m_Programs[mode], m_FragmentShaders[mode]);
        ok = LinkProgram(m_Programs[mode]);
        if (!ok)
            ReportGLSLLog(m_Programs[mode], true, nullptr);
    }
    if (!ok)
    {
        // Puts the program back to 0, while the flag keeps later calls from compiling the same
        // text again at each Apply.
        DeleteVariant(mode);
        m_FogFailed[mode] = true;
        return 0;
    }
    // Each mode has its own parameter set, because uniform locations belong to one linked program
    // and may differ in the next.
    CollectUniforms(m_Programs[mode], m_SubProgram->GetParams(mode), true);
    // A uniform the linker dropped gives -1, which Apply checks before sending.
    m_FogColorLocations[mode] = gGL.glGetUniformLocation(m_Programs[mode], "_halvo_FogColor");
    m_FogParamsLocations[mode] = gGL.glGetUniformLocation(m_Programs[mode], "_halvo_FogParams");
    return mode;
}

// Returns the fog mode whose variant is in use. It is 0 both for the program without fog and when
// nothing was applied, so the result alone does not tell these apart.
int GlslGpuProgramGLES20::Apply(const Glazework::PropertySheet* props)
{
    if (m_NotSupported || m_Programs[0] == 0)
        return 0;
    GfxDevice* device = GetRealGraphicsDevice();
    const GfxFogParams fog = device != nullptr ? device->GetFogParams() : GfxFogParams();
    // If the variant cannot be built this falls back to 0, so the object is drawn without fog and
    // not left out.
    const int mode = fog.mode >= 1 && fog.mode <= 3 ? GetFogVariant(fog.mode) : 0;
    UseProgramGLES20(m_Programs[mode]);

    // Must be the set of the variant made current above, since the locations in it are valid only
    // there.
    GpuProgramParameters& params = m_SubProgram->GetParams(mode);
    ApplyGpuProgramParametersGLES20(params.GetPrepared(), props, true);

    if (mode != 0)
    {
        if (m_FogColorLocations[mode] >= 0)
            SetUniformVectorGLES20(m_FogColorLocations[mode], 4, fog.color.GetPtr());
        if (m_FogParamsLocations[mode] >= 0)
        {
            // A density of 0.5 gives 0.6005612 and 0.7213475; the last two values stay zero unless
            // the fog is linear.
            float values[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, 0.0f, 0.0f};
            const float range = fog.end - fog.start;
            // Guards the divisions against a start and end that nearly coincide. With start 10 and
            // end 60 the range is 50 and the values are -0.02 and 1.2, so z * -0.02 + 1.2 is 1 at
            // the start and 0 at the end.
            if (mode == kFogLinear && std::fabs(range) > 0.0001f)
            {
                values[2] = -1.0f / range;
                values[3] = fog.end / range;
            }
            SetUniformVectorGLES20(m_FogParamsLocations[mode], 4, values);
        }
    }
    return mode;
}

// Sends to whatever program is current, so the caller must first make current the program these
// parameters were collected from. Values are looked up by name on each call.
void ApplyGpuProgramParametersGLES20(const GpuProgramParameters& params,
                                     const Glazework::PropertySheet* props, bool withTextures)
{
    // Looked up once: the sends of one apply all go to the current program.
    GfxDeviceGLES20* device = GetCurrentDeviceGLES20();
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        // One row means a vector with the column count as its dimension; three rows are sent as a
        // 3x3 matrix and anything else as 4x4.
        if (param.m_RowCount == 1)
        {
            const Vector4f value = Glazework::LookupVector(param.m_Name, props);
            if (device != nullptr)
                device->SetUniformVector(param.m_Index, param.m_ColCount, value.GetPtr());
            else
                SetUniformVectorGLES20(param.m_Index, param.m_ColCount, value.GetPtr());
            continue;
        }
        // A shorter float array fills the front of an identity matrix.
        Matrix4x4f matrix;
        matrix.SetIdentity();
        int count = 0;
        const float* values = Glazework::LookupFloatArray(param.m_Name, 16, props, &count);
        // Four values found replace elements 0 to 3 and leave the rest as identity, more than 16
        // are cut off, and none at all sends the identity.
        if (values != nullptr && count > 0)
            std::memcpy(matrix.m_Data, values, sizeof(float) * static_cast<size_t>(std::min(count, 16)));
        if (param.m_RowCount == 3)
        {
            // Skips each fourth element and the last four, because a 3x3 uniform takes nine floats
            // without gaps.
            const float upperLeft[9] = {matrix.m_Data[0], matrix.m_Data[1], matrix.m_Data[2],
                                        matrix.m_Data[4], matrix.m_Data[5], matrix.m_Data[6],
                                        matrix.m_Data[8], matrix.m_Data[9], matrix.m_Data[10]};
            if (device != nullptr)
                device->SetUniformMatrix3(param.m_Index, upperLeft);
            else
                SetUniformMatrix3GLES20(param.m_Index, upperLeft);
        }
        else if (device != nullptr)
            device->SetUniformMatrix4(param.m_Index, matrix.m_Data);
        else
            SetUniformMatrix4GLES20(param.m_Index, matrix.m_Data);
    }
    if (!withTextures)
        return;
    const GpuProgramParameters::TextureParameterList& textures = params.GetTextureParams();
    // The list index is the texture unit, the same number CollectUniforms gave the sampler
    // uniform.
    for (size_t unit = 0; unit < textures.size(); ++unit)
    {
        const GpuProgramParameters::TextureParameter& texture = textures[unit];
        Glazework::TexEnv* env = Glazework::LookupTexEnv(texture.m_Name, texture.m_Dim, props);
        // Nothing is set for such a texture, so its unit keeps what was bound there before.
        if (env == nullptr)
            continue;
        const uint32_t sampler = static_cast<uint32_t>(texture.m_SamplerIndex);
        Glazework::TextureBinding binding;
        // Prepare fills the binding that ApplyToUnit then sends, so the two must stay in this
        // order.
        env->Prepare(sampler, props, binding);
        Glazework::TexEnv::ApplyToUnit(static_cast<int>(unit), sampler, binding);
    }
}

// ---------------------------------------------------------------------------------------------------------
// FixedFunctionProgramGLES20

FixedFunctionProgramGLES20::FixedFunctionProgramGLES20(unsigned vertexShader, unsigned fragmentShader)
    : m_Program(0), m_VertexShader(vertexShader), m_FragmentShader(fragmentShader)
{
    // The program stays 0, and Apply then sends no parameters.
    if (!gGraphicsCaps.hasGLSL)
        return;
    m_Program = gGL.glCreateProgram();
    // The shader text is not at hand, so the table's names are bound whether used or not; GL
    // ignores a bound name the shader lacks. Rows past the device's maximum are passed over here,
    // not reported as an error.
    for (const AttributeRow& row : kAttributeTable)
        if (row.location >= 0 && row.location < gGraphicsCaps.maxVertexAttribs)
            gGL.glBindAttribLocation(m_Program, static_cast<GLuint>(row.location), row.name);
    // The shaders remain the caller's: neither the failure path below nor the destructor calls
    // glDeleteShader for them.
    gGL.glAttachShader(m_Program, vertexShader);
    gGL.glAttachShader(m_Program, fragmentShader);
    if (!LinkProgram(m_Program))
    {
        ReportGLSLLog(m_Program, true, nullptr);
        DeleteProgramGLES20(m_Program);
        m_Program = 0;
        return;
    }
    UseProgramGLES20(m_Program);
    // u_sampler3 reads from unit 3, and so on. A sampler the program does not use has no location
    // and is passed over.
    for (int unit = 0; unit < 8; ++unit)
    {
        const std::string name = "u_sampler" + std::to_string(unit);
        const GLint location = gGL.glGetUniformLocation(m_Program, name.c_str());
        if (location >= 0)
            gGL.glUniform1i(location, unit);
    }
    CollectUniforms(m_Program, m_Params, false);
}

FixedFunctionProgramGLES20::~FixedFunctionProgramGLES20()
{
    DeleteProgramGLES20(m_Program);
}

void FixedFunctionProgramGLES20::Apply(const Glazework::PropertySheet* props)
{
    UseProgramGLES20(m_Program);
    // A program that failed to link is 0 and has no parameters to send. Textures are left out of
    // the call, so they have to be bound elsewhere on the units fixed in the constructor.
    if (m_Program != 0)
        ApplyGpuProgramParametersGLES20(m_Params.GetPrepared(), props, false);
}
