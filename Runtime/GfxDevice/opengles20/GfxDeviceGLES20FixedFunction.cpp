/*
 * Setters record lighting, material, lights, texture stages and fog in m_State,
 * m_BuiltinParamValues and m_FogParams; little reaches GL before a draw.
 * SetTexGenAndFixedFunctionState then completes the built-in values and serves one of three cases:
 * the program SetShaders made active, a program the caller bound itself, or a generated one. For
 * the last, FillFixedFunctionState condenses the recorded state into a key and
 * GetFixedFunctionProgram finds or builds the program for it. UploadPerObjectBuiltins finishes
 * each case with the matrices the program declares. Order matters in two places: the view matrix
 * must be set before the lights, and a program must be current before its uniforms are sent.
 */
#include <cmath>
#include <map>
#include <vector>

#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/TexEnv.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/ShaderGeneratorGLES20.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// The fixed-function emulation: recorded lighting, material, texture-unit and fog state, and the draw
// preparation that turns it into uniforms of the user's program or of a generated, cached one.

namespace
{
// Lights that get colour, position, attenuation and spot slots filled here. The device state has
// room for eight light types, but DisableLights caps the count at this number.
const int kMaxLightsGLES20 = 4;

// The three maps share one key type and differ in their ordering. Keys that a shader map's
// ordering treats as equal share one shader object, so several programs can be made from the same
// vertex or fragment shader.
typedef std::map<FixedFunctionStateGLES20, FixedFunctionProgramGLES20*, FixedFunctionProgramLessGLES20> ProgramCache;
typedef std::map<FixedFunctionStateGLES20, GLuint, FixedFunctionVertexLessGLES20> VertexShaderCache;
typedef std::map<FixedFunctionStateGLES20, GLuint, FixedFunctionFragmentLessGLES20> FragmentShaderCache;

// Process-wide: generated programs outlive a device only until the context's resources are released.
ProgramCache& Programs()
{
    // Made on first use and never destroyed, so no destructor runs at process exit, when the GL
    // context may already be gone. ReleaseFixedFunctionPrograms empties the map but keeps it
    // usable.
    static ProgramCache* cache = new ProgramCache();
    return *cache;
}
VertexShaderCache& VertexShaders()
{
    static VertexShaderCache* cache = new VertexShaderCache();
    return *cache;
}
FragmentShaderCache& FragmentShaders()
{
    static FragmentShaderCache* cache = new FragmentShaderCache();
    return *cache;
}

} // namespace

size_t GfxDeviceGLES20::GetCachedFixedFunctionProgramCount()
{
    return Programs().size();
}

size_t GfxDeviceGLES20::GetCachedFixedFunctionShaderCount(bool vertex)
{
    return vertex ? VertexShaders().size() : FragmentShaders().size();
}

// Needs the context current, because it deletes GL objects. The shaders belong to the two shader
// caches, not to the programs made from them, so each shader is deleted once here however many
// programs used it. Clearing the maps afterwards makes the next draw build its program anew
// instead of finding a dead pointer or name.
void GfxDeviceGLES20::ReleaseFixedFunctionPrograms()
{
    for (auto& entry : Programs())
    {
        delete entry.second;
    }
    for (auto& entry : VertexShaders())
        gGL.glDeleteShader(entry.second);
    for (auto& entry : FragmentShaders())
        gGL.glDeleteShader(entry.second);
    Programs().clear();
    VertexShaders().clear();
    FragmentShaders().clear();
    // The table lives inside a program's parameters, so slot 1 must not keep pointing at it once
    // the programs are gone. A table that a caller put there is left alone.
    if (m_DeviceBuiltinIndices != nullptr && GetBuiltinParamIndices(1) == m_DeviceBuiltinIndices)
        SetBuiltinParamIndices(1, nullptr);
    m_DeviceBuiltinIndices = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Lighting and material

void GfxDeviceGLES20::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    // All three values go into the key of the generated program, so a change here can make the
    // next draw switch to another program, or build one.
    m_State.lighting = on;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterial = colorMaterial;
}

// Only the diffuse alpha is taken from the caller; the alphas of ambient, specular and emissive
// are fixed at 1. The values wait in m_State and are passed on at draw time, and only while
// lighting is on.
void GfxDeviceGLES20::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess)
{
    for (int i = 0; i < 4; ++i)
    {
        m_State.matAmbient[i] = i == 3 ? 1.0f : ambient[i];
        m_State.matDiffuse[i] = diffuse[i];
        m_State.matSpecular[i] = i == 3 ? 1.0f : specular[i];
        m_State.matEmissive[i] = i == 3 ? 1.0f : emissive[i];
    }
    // Maps 0 to 1 onto an exponent of 0 to 128 and clamps outside it: 0.5 gives 64, 2 gives 128
    // and -1 gives 0.
    m_State.matShininess = shininess < 0.0f ? 0.0f : 128.0f * (shininess < 1.0f ? shininess : 1.0f);
}

void GfxDeviceGLES20::SetColor(const float color[4])
{
    for (int i = 0; i < 4; ++i)
        m_State.color[i] = color[i];
    // The same colour serves two paths: m_State.color becomes a uniform for draws without vertex
    // colours, and this call hands it to immediate mode.
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES20::SetAmbient(const float ambient[4])
{
    for (int i = 0; i < 4; ++i)
        m_State.ambient[i] = ambient[i];
    // Written to the built-in values at once, whether lighting is on or not, so draw preparation
    // has no ambient step of its own.
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient,
                                        Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
}

// Sets how many lights are on and blanks the rest: DisableLights(2) keeps lights 0 and 1 and turns
// 2 and 3 black. The blanking matters because FillFixedFunctionState may round the light count up
// to four, and the program then also reads lights that are off; a black one adds nothing.
void GfxDeviceGLES20::DisableLights(int startLight)
{
    m_State.lightCount = startLight < kMaxLightsGLES20 ? startLight : kMaxLightsGLES20;
    // The stored count may be negative; it is clamped here and again wherever it is read, so the
    // loop never starts below slot 0.
    const int first = m_State.lightCount < 0 ? 0 : m_State.lightCount;
    for (int light = first; light < kMaxLightsGLES20; ++light)
    {
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + light, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
}

// Converts one light to eye space with the view matrix held at this moment; a later SetViewMatrix
// does not convert it again, so lights have to be set after the view. An index outside 0 to 3 is
// ignored. The number of lights in use is not touched here; that is up to DisableLights.
void GfxDeviceGLES20::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= kMaxLightsGLES20)
        return;
    // FillFixedFunctionState reads the type to tell whether all lights in use are directional.
    m_State.lightType[light] = data.type;
    const Matrix4x4f& view = m_BuiltinParamValues.GetMatrixParam(kShaderMatView);

    Vector4f spotDirection(0.0f, 0.0f, 1.0f, 0.0f);
    if (data.spotAngle > 0.0f)
    {
        const Vector3f direction = view.MultiplyVector3(
            Vector3f(data.spotDirection[0], data.spotDirection[1], data.spotDirection[2]));
        // Negated, so that the stored vector points from the lit area back to the light. A light
        // without a spot angle keeps the fixed direction set above.
        spotDirection = Vector4f(-direction.x, -direction.y, -direction.z, 0.0f);
    }
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightSpotDirection0 + light, spotDirection);

    const Vector3f position(data.position[0], data.position[1], data.position[2]);
    Vector4f eyePosition;
    // Type 1 is a directional light: its position field holds a direction, which is negated to
    // point towards the light and stored with w = 0. Other types store a point in eye space with w
    // = 1, so w tells the two apart.
    if (data.type == 1)
    {
        const Vector3f direction = view.MultiplyVector3(position);
        eyePosition = Vector4f(-direction.x, -direction.y, -direction.z, 0.0f);
    }
    else
    {
        const Vector3f point = view.MultiplyPoint3(position);
        eyePosition = Vector4f(point.x, point.y, point.z, 1.0f);
    }
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + light, eyePosition);
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + light,
                                        Vector4f(data.color.r, data.color.g, data.color.b, data.color.a));

    const float rangeSquared = data.range * data.range;
    // Layout: cosine of half the spot angle, falloff factor, quadratic attenuation, squared range.
    // For a light without a cone, x is -1, the smallest value a cosine can take, so no direction
    // lies outside it.
    Vector4f attenuation(-1.0f, 1.0f, data.quadAtten, rangeSquared);
    if (data.spotAngle > 0.0f)
    {
        // The spot angle is the full cone in degrees. For 60, outer is cos 30 = 0.866 and the
        // inner edge is cos 15 = 0.966, so the factor is 1 / 0.0999, about 10. For a tiny angle
        // both cosines can round to the same value; the factor is then 1 instead of a division by
        // zero.
        const float angle = data.spotAngle / 360.0f * 2.0f * 3.1415927f;
        const float outer = std::cos(angle * 0.5f);
        const float difference = std::cos(angle * 0.25f) - outer;
        attenuation = Vector4f(outer, difference != 0.0f ? 1.0f / difference : 1.0f, data.quadAtten, rangeSquared);
    }
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightAtten0 + light, attenuation);
}

// Fog reaches the programs through draw preparation; nothing goes to the API here.
void GfxDeviceGLES20::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

void GfxDeviceGLES20::DisableFog()
{
    DisableFogParams();
}

// ---------------------------------------------------------------------------------------------------------
// Texture units

namespace
{
// What a pass hands over: its stages, owned by the pass.
struct TextureCombinersGLES20
{
    int count;
    const Glazework::TextureStage* stages;
};
} // namespace

// A set that needs too many attributes comes back as the empty handle, which SetTextureCombiners
// treats as a set without stages.
TextureCombinersHandle GfxDeviceGLES20::CreateTextureCombiners(int count, const Glazework::TextureStage* stages,
                                                               const Glazework::PropertySheet*)
{
    // Position, colour and normal take three attributes; each stage needs one more for coordinates.
    if (count < 0 || count + 3 >= gGraphicsCaps.maxVertexAttribs)
        return TextureCombinersHandle();
    TextureCombinersGLES20* combiners = new TextureCombinersGLES20();
    combiners->count = count;
    // Only the pointer is stored, so the stage array has to outlive the handle;
    // DeleteTextureCombiners frees the small record and not the stages.
    combiners->stages = stages;
    return TextureCombinersHandle(combiners);
}

void GfxDeviceGLES20::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    delete static_cast<TextureCombinersGLES20*>(combiners.object);
    // Clears the caller's own handle, so that it cannot be used or freed a second time.
    combiners = TextureCombinersHandle();
}

// Switches to fixed-function drawing. Each usable stage has its texture environment resolved
// against the sheet and applied to its unit, and its combiners and constant colour are recorded
// for the key and the uniforms of the next draw. The loop stops at the smallest of the stage
// count, the hardware's image units and eight.
void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle handle, const Glazework::PropertySheet* props)
{
    const TextureCombinersGLES20* combiners = static_cast<const TextureCombinersGLES20*>(handle.object);
    const int count = combiners != nullptr ? combiners->count : 0;
    int units = count < gGraphicsCaps.maxTexImageUnits ? count : gGraphicsCaps.maxTexImageUnits;
    if (units > kMaxSupportedTextureUnitsGLES)
        units = kMaxSupportedTextureUnitsGLES;
    for (int unit = 0; unit < units && combiners->stages != nullptr; ++unit)
    {
        const Glazework::TextureStage& stage = combiners->stages[unit];
        Glazework::TexEnv* env = Pass::GetTexEnvForStage(stage, props);
        // A stage without an environment is skipped: its unit keeps the combiners and colour
        // recorded earlier and still counts as in use.
        if (env == nullptr)
            continue;
        Glazework::TextureBinding binding;
        // Prepare fills the binding, so it has to run before the binding is applied and before its
        // dimension is read below.
        env->Prepare(static_cast<uint32_t>(unit), props, binding);
        Glazework::TexEnv::ApplyToUnit(unit, static_cast<uint32_t>(unit), binding);
        // Resolved now rather than at the draw: a later change of the sheet reaches the recorded
        // colour only through another call.
        const Vector4f envColor = Glazework::ResolveVector(stage.constantColor, props);
        const float color[4] = {envColor.x, envColor.y, envColor.z, envColor.w};
        SetFixedFunctionUnit(unit, static_cast<TextureDimension>(binding.GetDimension()), stage.colorCombiner,
                             stage.alphaCombiner, color);
    }
    // Also takes the unused units out of the generation masks and selects unit 0 again.
    SetFixedFunctionUnitCount(count);
    // From here on draw preparation no longer takes the user-program path, and the
    // texture-generation queries answer from the unit state again.
    m_ActiveGpuProgram = nullptr;
}

// Clamps the count to between 0 and the smaller of the hardware's units and eight. With eight
// units and a count of 2, mask bits 2 to 7 are cleared, so that a generation mode left on an
// unused unit does not make HasTexGenLinearUnits or HasTexGenSphereUnits answer true.
void GfxDeviceGLES20::SetFixedFunctionUnitCount(int count)
{
    int units = count < gGraphicsCaps.maxTexImageUnits ? count : gGraphicsCaps.maxTexImageUnits;
    if (units > kMaxSupportedTextureUnitsGLES)
        units = kMaxSupportedTextureUnitsGLES;
    if (units < 0)
        units = 0;
    m_State.textureUnitCount = units;
    for (int unit = units; unit < gGraphicsCaps.maxTexImageUnits && unit < kMaxSupportedTextureUnitsGLES; ++unit)
    {
        m_State.texGenLinearMask &= ~(1u << unit);
        m_State.texGenSphereMask &= ~(1u << unit);
    }
    // An unknown cached unit (-1) also differs from 0, so after an invalidation the call is sent.
    if (m_State.activeTextureUnit != 0)
    {
        gGL.glActiveTexture(GL_TEXTURE0);
        m_State.activeTextureUnit = 0;
    }
}

// Records what FillFixedFunctionState later copies into the key, plus the constant colour, which
// travels as a uniform and so needs no program of its own. The combiner words are stored as int
// and cast back to unsigned there, which keeps their bits.
void GfxDeviceGLES20::SetFixedFunctionUnit(int unit, TextureDimension dim, uint32_t rgbCombiner,
                                           uint32_t alphaCombiner, const float envColor[4])
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
        return;
    TextureUnitStateGLES& state = m_State.textures[unit];
    state.texDim = dim;
    state.rgbCombiner = static_cast<int>(rgbCombiner);
    state.alphaCombiner = static_cast<int>(alphaCombiner);
    for (int i = 0; i < 4; ++i)
        state.envColor[i] = envColor[i];
}

// Records a unit's generation mode and transform; nothing goes to GL. The mode ends up in the
// program key, while TextureMatrixForDraw combines mode and matrix into the uniform. A null matrix
// is stored as identity.
void GfxDeviceGLES20::SetTextureTransform(int unit, TextureDimension, TexGenMode texGen, bool identity,
                                          const float matrix[16])
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
    {
        ErrorString(FormatString("Texture unit %d is outside the %d units of the device", unit,
                                 static_cast<int>(kMaxSupportedTextureUnitsGLES)));
        return;
    }
    TextureUnitStateGLES& state = m_State.textures[unit];
    state.texGen = texGen;
    state.identityMatrix = identity;
    if (identity || matrix == nullptr)
        state.textureMatrix.SetIdentity();
    else
        std::memcpy(state.textureMatrix.GetPtr(), matrix, sizeof(float) * 16);
    state.texGenLinear = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
    state.texGenSphere =
        texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal;
    // One bit per unit lets the device-wide queries answer without a loop. For unit 2 the bit is
    // 4: with a mask of 1, an eye-linear mode gives 5, and switching the mode off gives 1 again.
    const uint32_t bit = 1u << unit;
    m_State.texGenLinearMask =
        state.texGenLinear ? (m_State.texGenLinearMask | bit) : (m_State.texGenLinearMask & ~bit);
    m_State.texGenSphereMask =
        state.texGenSphere ? (m_State.texGenSphereMask | bit) : (m_State.texGenSphereMask & ~bit);
}

// A user program computes its own coordinates: the queries answer false while one is active.
bool GfxDeviceGLES20::IsTexGenObjectOrEyeLinear(int unit) const
{
    if (m_ActiveGpuProgram != nullptr || unit < 0 || unit >= m_State.textureUnitCount)
        return false;
    // These are the modes SetTextureTransform counts as linear; a new mode has to be added in both
    // places, or this query and the mask will disagree.
    const int mode = m_State.textures[unit].texGen;
    return mode == kTexGenObject || mode == kTexGenEyeLinear;
}

bool GfxDeviceGLES20::IsTexGenSphereMap(int unit) const
{
    if (m_ActiveGpuProgram != nullptr || unit < 0 || unit >= m_State.textureUnitCount)
        return false;
    const int mode = m_State.textures[unit].texGen;
    return mode == kTexGenSphereMap || mode == kTexGenCubeReflect || mode == kTexGenCubeNormal;
}

bool GfxDeviceGLES20::HasTexGenLinearUnits() const
{
    // Tests the mask alone, without a check against the unit count, and so relies on
    // SetFixedFunctionUnitCount to drop the bits of unused units.
    return m_ActiveGpuProgram == nullptr && m_State.texGenLinearMask != 0;
}

bool GfxDeviceGLES20::HasTexGenSphereUnits() const
{
    return m_ActiveGpuProgram == nullptr && m_State.texGenSphereMask != 0;
}

// ---------------------------------------------------------------------------------------------------------
// Programs

void GfxDeviceGLES20::SetGpuProgramParameterBlock(const uint8_t* parameterBlock)
{
    // A new block replaces the pending one and is never added to it; null just leaves the next
    // draw without a block.
    m_GpuParamRecords.clear();
    m_GpuParamValues.clear();
    if (parameterBlock == nullptr)
        return;
    // The byte pointer has to be the address of a real GpuProgramParameterBlockGLES20, not of
    // packed data. The value indices in the records are not checked here but when
    // ApplyGpuParameterBlock sends them.
    const GpuProgramParameterBlockGLES20& block = *reinterpret_cast<const GpuProgramParameterBlockGLES20*>(parameterBlock);
    for (int i = 0; i < block.recordCount; ++i)
        m_GpuParamRecords.push_back(block.records[i]);
    for (int i = 0; i < block.valueCount; ++i)
        m_GpuParamValues.push_back(block.values[i]);
}

// ---------------------------------------------------------------------------------------------------------
// Draw preparation

void GfxDeviceGLES20::FillFixedFunctionState(FixedFunctionStateGLES20& state) const
{
    // Expects a freshly constructed key: fields that do not apply, such as specularEnabled without
    // lighting, are not written and keep their initial value. Everything stored here selects a
    // program, so values that can travel as uniforms are kept out.
    if (m_State.lighting)
    {
        state.lightingEnabled = 1;
        state.specularEnabled = m_State.separateSpecular ? 1 : 0;
        const int lights = m_State.lightCount < 0 ? 0 : m_State.lightCount;
        // Stays true when no light is on, so that case gives a count of 0.
        bool directional = true;
        for (int i = 0; i < lights && i < 8; ++i)
            directional = directional && m_State.lightType[i] == 1;
        state.onlyDirectionalLights = directional ? 1 : 0;
        // Directional lights keep their exact count; any other mix is rounded up to a multiple of
        // four, which limits the number of programs. One point light gives (1 + 3) / 4 * 4 = 4,
        // and the three surplus slots rely on DisableLights having made them black.
        state.lightCount = static_cast<int8_t>(directional ? lights : (lights + 3) / 4 * 4);
        // At most one of the two flags is set. With colour material disabled neither is, and an
        // unsupported mode is logged and then treated the same way.
        if (m_State.colorMaterial == kColorMatEmission)
            state.useVertexColorAsEmission = 1;
        else if (m_State.colorMaterial == kColorMatAmbientAndDiffuse)
            state.useVertexColorAsAmbientAndDiffuse = 1;
        else if (m_State.colorMaterial != kColorMatDisabled)
            ErrorString("Unsupported color material mode");
    }
    else
    {
        state.lightingEnabled = 0;
        state.lightCount = 0;
    }
    // Without colours in the vertices the program reads the colour given to SetColor from a
    // uniform instead.
    state.useUniformInsteadOfVertexColor = GetVertexColorsPresentGLES20() ? 0 : 1;
    state.texUnitCount = m_State.textureUnitCount;
    for (int i = 0; i < m_State.textureUnitCount; ++i)
    {
        const TextureUnitStateGLES& unit = m_State.textures[i];
        state.texUnitCube[i] = unit.texDim == kTexDimCUBE ? 1 : 0;
        state.texUnitCombColor[i] = static_cast<uint32_t>(unit.rgbCombiner);
        state.texUnitCombAlpha[i] = static_cast<uint32_t>(unit.alphaCombiner);
        state.texUnitGen[i] = unit.texGen;
    }
    state.fogMode = static_cast<int8_t>(m_FogParams.mode > 0 ? m_FogParams.mode : 0);
    // The cache SetBlendState fills, tile-renderer rule applied; the last blend object is forgotten by
    // clears and target switches while its alpha test still holds.
    const int alphaFunc = m_State.alphaFunc;
    // A compare function that always passes gets the same key as no test, so both share one
    // program. The reference value is sent as a uniform instead, and changing it needs no new
    // program.
    state.alphaTest =
        static_cast<uint8_t>(alphaFunc <= kFuncDisabled || alphaFunc == kFuncAlways ? 0 : alphaFunc);
}

FixedFunctionProgramGLES20* GfxDeviceGLES20::GetFixedFunctionProgram(const FixedFunctionStateGLES20& state)
{
    // On a miss the two shader caches are searched separately, so a new combination of known
    // halves compiles nothing and only makes the program.
    ProgramCache::iterator found = Programs().find(state);
    if (found != Programs().end())
        return found->second;
    if (!gGraphicsCaps.hasGLSL)
        return nullptr;
    // The program registers its uniforms by built-in name.
    BuildBuiltinParamTables();
    VertexShaderCache::iterator vertex = VertexShaders().find(state);
    if (vertex == VertexShaders().end())
    {
        const GLuint shader = gGL.glCreateShader(GL_VERTEX_SHADER);
        CompileGLSLShader(shader, GenerateVertexShaderGLES20(state).c_str());
        vertex = VertexShaders().insert(std::make_pair(state, shader)).first;
    }
    FragmentShaderCache::iterator fragment = FragmentShaders().find(state);
    if (fragment == FragmentShaders().end())
    {
        const GLuint shader = gGL.glCreateShader(GL_FRAGMENT_SHADER);
        CompileGLSLShader(shader, GenerateFragmentShaderGLES20(state).c_str());
        fragment = FragmentShaders().insert(std::make_pair(state, shader)).first;
    }
    FixedFunctionProgramGLES20* program = new FixedFunctionProgramGLES20(vertex->second, fragment->second);
    // The cache owns the program until ReleaseFixedFunctionPrograms. It is stored even if it
    // turned out unusable; the caller skips one whose GL name is 0, and the same key is not built
    // again at every draw.
    Programs().insert(std::make_pair(state, program));
    return program;
}

// Runs before a draw. The built-in values are stored first, since applying a program looks them
// up; then the program is made current, and last come its per-object matrices. The argument is not
// used.
void GfxDeviceGLES20::SetTexGenAndFixedFunctionState(int)
{
    const Matrix4x4f& worldView = WorldViewMatrix();
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    // Only a lit program needs the material, so unlit draws skip these writes.
    if (m_State.lighting)
    {
        values.SetVectorParam(kShaderVecFFMatEmission, Vector4f(m_State.matEmissive));
        values.SetVectorParam(kShaderVecFFMatAmbient, Vector4f(m_State.matAmbient));
        values.SetVectorParam(kShaderVecFFMatDiffuse, Vector4f(m_State.matDiffuse));
        values.SetVectorParam(kShaderVecFFMatSpecular, Vector4f(m_State.matSpecular));
        const float shininess = m_State.matShininess;
        values.SetVectorParam(kShaderVecFFMatShininess, Vector4f(shininess, shininess, shininess, shininess));
    }
    if (m_FogParams.mode >= kFogLinear)
    {
        const GfxFogParams& fog = m_FogParams;
        values.SetVectorParam(kShaderVecFFFogColor, Vector4f(fog.color.r, fog.color.g, fog.color.b, fog.color.a));
        float z = 0.0f;
        float w = 0.0f;
        if (fog.mode == kFogLinear)
        {
            // For linear fog, z * distance + w is the share of the surface colour that remains.
            // With start 10 and end 110, d is 0.01, z is -0.01 and w is 1.1: distance 10 gives 1,
            // 60 gives 0.5 and 110 gives 0. When start and end nearly coincide, d is 0, which
            // avoids the division.
            const float range = fog.end - fog.start;
            const float d = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
            z = -d;
            w = fog.end * d;
        }
        values.SetVectorParam(kShaderVecFFFogParams,
                              Vector4f(fog.density * 1.2011224f, fog.density * 1.442695f, z, w));
    }
    const float alphaRef = m_State.alphaValue;
    values.SetVectorParam(kShaderVecFFAlphaTestRef, Vector4f(alphaRef, alphaRef, alphaRef, alphaRef));

    const BuiltinShaderParamIndices* active = GetBuiltinParamIndices(1);
    // Slot 1 holds a caller's table when it is neither the default nor the one the device stored
    // last. That is why each branch that sets slot 1 also updates m_DeviceBuiltinIndices;
    // otherwise the next draw would take the device's own table for a caller's.
    const bool callerProgram = m_ActiveGpuProgram == nullptr && active != nullptr &&
                               active != &m_DefaultBuiltinParamIndices && active != m_DeviceBuiltinIndices;
    if (m_ActiveGpuProgram != nullptr)
    {
        // Apply comes before the parameters are fetched: its result picks the parameter set, with
        // a negative one counted as 0, and the uniforms below go to the program that is current.
        int fogMode = m_ActiveGpuProgram->Apply(m_ActiveGpuProgramProps);
        if (fogMode < 0)
            fogMode = 0;
        GpuProgramParameters& params = m_ActiveGpuProgram->GetParams(fogMode);
        m_DeviceBuiltinIndices = &params.GetBuiltinParams();
        SetBuiltinParamIndices(1, m_DeviceBuiltinIndices);
        UploadPerObjectBuiltins(*m_DeviceBuiltinIndices, worldView);
        // Sent last, so a value in the block replaces what the sheet gave the same uniform. The
        // other two branches do not use the block; it is still dropped at the end.
        ApplyGpuParameterBlock(params);
    }
    else if (callerProgram)
    {
        // The caller made its own program current: fill its built-ins only.
        UploadPerObjectBuiltins(*active, worldView);
    }
    else
    {
        // Only generated programs read the plain colour and the stage colours, so they are stored
        // in this branch alone.
        values.SetVectorParam(kShaderVecFFColor, Vector4f(m_State.color));
        for (int unit = 0; unit < m_State.textureUnitCount; ++unit)
            values.SetVectorParam(kShaderVecFFTextureEnvColor0 + unit, Vector4f(m_State.textures[unit].envColor));
        FixedFunctionStateGLES20 state;
        FillFixedFunctionState(state);
        m_LastFFState = state;
        FixedFunctionProgramGLES20* program = GetFixedFunctionProgram(state);
        // Without a usable program nothing is applied and slot 1 keeps its table.
        if (program != nullptr && program->GetGLProgram() != 0)
        {
            // Without a sheet of the pass the lookups fall through to the global sheet and the built-ins.
            program->Apply(m_ActiveGpuProgramProps);
            m_DeviceBuiltinIndices = &program->GetParams().GetBuiltinParams();
            SetBuiltinParamIndices(1, m_DeviceBuiltinIndices);
            UploadPerObjectBuiltins(*m_DeviceBuiltinIndices, worldView);
        }
    }
    // A parameter block serves one draw; its storage stays for the next one.
    m_GpuParamRecords.clear();
    m_GpuParamValues.clear();
}

// Per-object built-ins, each only where the program declares it; all matrices untransposed.
void GfxDeviceGLES20::ApplyGpuParameterBlock(GpuProgramParameters& params)
{
    // A record is skipped without a message when the program lacks the property, when its kind
    // differs from the declared one, or when its words would run past the copied values. A matrix
    // starting at index 8 uses words 8 to 23, so at least 24 values are needed.
    for (const GpuParamRecordGLES20& record : m_GpuParamRecords)
    {
        const GpuProgramParameters::ValueParameter* param = params.FindParam(record.propertyID);
        if (param == nullptr)
            continue;
        const int kind = param->m_RowCount == 1 ? 1 : 4;
        if (kind != record.kind || record.valueIndex < 0)
            continue;
        // A vector takes only as many words as the program declares components, so a
        // three-component uniform reads three even if the block holds four.
        const size_t words = kind == 4 ? 16 : static_cast<size_t>(param->m_ColCount);
        if (static_cast<size_t>(record.valueIndex) + words > m_GpuParamValues.size())
            continue;
        const float* value = m_GpuParamValues.data() + record.valueIndex;
        if (kind == 4)
            SetUniformMatrix4(param->m_Index, value);
        else
            SetUniformVector(param->m_Index, param->m_ColCount, value);
    }
}

// The program the table belongs to must already be current, because the locations in it are sent
// to whichever program is. A negative location means the program does not have that built-in.
void GfxDeviceGLES20::UploadPerObjectBuiltins(const BuiltinShaderParamIndices& table, const Matrix4x4f& worldView)
{
    const BuiltinShaderParamIndices* indices = &table;
    const float scale = m_BuiltinParamValues.GetInstanceVectorParam(kShaderInstanceVecScale).w;
    // Under rescaling, the 3x3 of a matrix that inverts is scaled by the inverse uniform scale first.
    auto scaled3x3 = [&](Matrix4x4f matrix)
    {
        // For an object scaled evenly by 2 the factor is 0.5, which turns the 3x3 back into a pure
        // rotation, so normals transformed by it keep their length. The matrix is passed by value,
        // so the caller's own stays unscaled.
        if (m_State.normalization == kNormalizationScale)
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    matrix.Get(row, column) *= scale;
        return matrix;
    };
    auto send = [&](int param, const Matrix4x4f& matrix)
    {
        const int location = indices->mat[param].gpuIndex;
        if (location >= 0)
            SetUniformMatrix4(location, matrix.GetPtr());
    };
    if (indices->HasMatrix(kShaderInstanceMatMVP))
        SendMVPMatrix(indices->mat[kShaderInstanceMatMVP].gpuIndex, worldView);
    send(kShaderInstanceMatMV, worldView);
    // Send would skip an undeclared matrix anyway; testing first saves the transpose here and the
    // inversions below.
    if (indices->HasMatrix(kShaderInstanceMatTransMV))
    {
        Matrix4x4f transposed = worldView;
        send(kShaderInstanceMatTransMV, transposed.Transpose());
    }
    if (indices->HasMatrix(kShaderInstanceMatInvTransMV))
    {
        Matrix4x4f inverse;
        InvertAffineMatrix4x4(scaled3x3(worldView), inverse);
        send(kShaderInstanceMatInvTransMV, inverse.Transpose());
    }
    send(kShaderInstanceMatM, m_WorldMatrix);
    if (indices->HasMatrix(kShaderInstanceMatInvM))
    {
        Matrix4x4f inverse;
        InvertAffineMatrix4x4(scaled3x3(m_WorldMatrix), inverse);
        send(kShaderInstanceMatInvM, inverse);
    }
    if (indices->HasMatrix(kShaderInstanceMatNormalMatrix))
    {
        Matrix4x4f normal = worldView;
        normal.Get(0, 3) = normal.Get(1, 3) = normal.Get(2, 3) = 0.0f;
        normal = scaled3x3(normal);
        const float* m = normal.GetPtr();
        // Matrices are stored by column, four floats each; leaving out elements 3, 7 and 11 gives
        // the three columns of the 3x3.
        const float normal3x3[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        SetUniformMatrix3(indices->mat[kShaderInstanceMatNormalMatrix].gpuIndex, normal3x3);
    }
    const BuiltinShaderParamIndices::VectorParamData& scaleParam = indices->vec[kShaderInstanceVecScale];
    if (scaleParam.gpuIndex >= 0)
    {
        // Passes the address of x, from which dim consecutive floats are read.
        SetUniformVector(scaleParam.gpuIndex, scaleParam.dim,
                         &m_BuiltinParamValues.GetInstanceVectorParam(kShaderInstanceVecScale).x);
    }
    // Most programs declare no texture matrix: one pass over the table finds out, and only the declared
    // ones are made.
    uint32_t textureMatrices = 0;
    for (int unit = 0; unit < kMaxSupportedTextureUnitsGLES; ++unit)
        textureMatrices |= static_cast<uint32_t>(indices->HasMatrix(kShaderInstanceMatTexture0 + unit)) << unit;
    // The mask is shifted along with the unit, so the loop ends after the last declared matrix.
    // With units 0 and 2 declared it is 5, then 2, then 1, then 0: two matrices are made and units
    // 3 to 7 are not visited.
    for (int unit = 0; textureMatrices != 0; ++unit, textureMatrices >>= 1)
    {
        if (textureMatrices & 1u)
            send(kShaderInstanceMatTexture0 + unit, TextureMatrixForDraw(unit, worldView));
    }
}

void GfxDeviceGLES20::SendMVPMatrix(int location, const Matrix4x4f& worldView)
{
    // Draws in a row with one matrix: when neither matrix nor any recorded uniform changed since this
    // location got the product, the program still holds it.
    MVPSendRecord& last = m_LastMVPSend;
    // Kept in registers across the send: read back from the device they would wait on the stores just made.
    const uint64_t worldViewVersion = WorldViewVersion();
    const uint64_t projectionVersion = ProjectionVersion();
    // A location number has meaning only within one program, so an equal location alone proves
    // nothing; the generation, both matrix versions and the cache's own answer must agree as well.
    if (last.location == location && last.generation == m_UniformCache.GetGeneration() &&
        last.worldViewVersion == worldViewVersion && last.projectionVersion == projectionVersion &&
        m_UniformCache.Caches(location))
        return;
    SetUniformMatrix4(location, MVPMatrix(worldView).GetPtr());
    last.location = location;
    // Read after the send, because the send itself can change the generation; an earlier reading
    // could make the next comparison fail for no reason.
    last.generation = m_UniformCache.GetGeneration();
    last.worldViewVersion = worldViewVersion;
    last.projectionVersion = projectionVersion;
}

const Matrix4x4f& GfxDeviceGLES20::MVPMatrix(const Matrix4x4f& worldView)
{
    // Compares version numbers, not matrices, so worldView has to be the matrix WorldViewVersion
    // currently stands for. The product applies world-view first and projection second. The
    // returned reference is to the member, which the next rebuild overwrites.
    if (m_MVPWorldViewVersion != WorldViewVersion() || m_MVPProjectionVersion != ProjectionVersion())
    {
        MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), &worldView, &m_MVPMatrix);
        m_MVPWorldViewVersion = WorldViewVersion();
        m_MVPProjectionVersion = ProjectionVersion();
    }
    return m_MVPMatrix;
}

Matrix4x4f GfxDeviceGLES20::TextureMatrixForDraw(int unit, const Matrix4x4f& worldView) const
{
    // A program may declare more texture matrices than there are units in use; the surplus ones
    // get identity instead of a transform left from earlier.
    if (unit >= m_State.textureUnitCount)
        return Matrix4x4f::identity();
    const TextureUnitStateGLES& state = m_State.textures[unit];
    switch (state.texGen)
    {
    case kTexGenDisabled:
    case kTexGenObject:
        return state.identityMatrix ? Matrix4x4f::identity() : state.textureMatrix;
    case kTexGenEyeLinear:
        // The rightmost matrix acts first: the position goes to eye space, then through the unit's
        // own transform.
        return state.textureMatrix * worldView;
    case kTexGenSphereMap:
    {
        const Vector3f column(worldView[0], worldView[1], worldView[2]);
        const float length = std::sqrt(column.x * column.x + column.y * column.y + column.z * column.z);
        // Maps a rotated unit normal from -1..1 to 0..1. At a world-view scale of 2 the first
        // column has length 2 and s is 0.25: a component of 1 becomes 2, then 0.5, and with the
        // bias 1. Only the first column is measured, so the scale is taken to be even on all axes.
        // A zero column gives s = 0 and the constant 0.5.
        const float s = length > 0.0f ? 0.5f / length : 0.0f;
        Matrix4x4f scaleAndBias;
        scaleAndBias.SetScale(Vector3f(s, s, 0.0f));
        scaleAndBias.Get(0, 3) = 0.5f;
        scaleAndBias.Get(1, 3) = 0.5f;
        Matrix4x4f rotation = worldView;
        rotation.Get(0, 3) = rotation.Get(1, 3) = rotation.Get(2, 3) = 0.0f;
        return state.textureMatrix * (scaleAndBias * rotation);
    }
    case kTexGenCubeReflect:
    case kTexGenCubeNormal:
    {
        // The scale is measured on the world matrix and divided out of the world-view 3x3, which
        // leaves the rotation as long as the view itself does not scale. Both cube modes get the
        // same matrix without the unit's own transform; the mode in the key tells their programs
        // apart.
        const float* world = m_WorldMatrix.GetPtr();
        const float length = std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
        const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
        Matrix4x4f matrix = worldView;
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                matrix.Get(row, column) *= inverse;
        matrix.Get(0, 3) = matrix.Get(1, 3) = matrix.Get(2, 3) = 0.0f;
        return matrix;
    }
    // A mode that matches no case is logged at each draw that asks for the matrix, and the
    // coordinates then pass through unchanged.
    default:
        ErrorString(FormatString("Unknown TexGen mode %d", state.texGen));
        return Matrix4x4f::identity();
    }
}

