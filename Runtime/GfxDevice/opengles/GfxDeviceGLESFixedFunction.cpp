/*
 * Translates fixed-function settings into OpenGL ES 1.1 calls and remembers in m_State and
 * m_FogParams what GL was last told, so that repeated values can be skipped. Whatever changes GL
 * state by another route must therefore reset the matching copy. For textures, SetTextureCombiners
 * walks the units and sends their combiners, SetTexture binds, SetTextureTransform merely stores a
 * matrix and a mode, and SetTexGenAndFixedFunctionState loads the texture matrices just before a
 * draw. Texture calls act on the active unit, so SelectTextureUnit has to come first. ImmediateEnd
 * draws the collected vertices using the same state.
 */
#include <cmath>
#include <cstddef>

#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/TexEnv.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Lighting, material, fog, texture units, texture generation, the GL_COMBINE combiners and immediate mode.

namespace
{
// Exact equality without a tolerance, so even a tiny change reaches GL. A NaN component never
// compares equal, and such a colour is sent again on every call.
bool SameColor(const float a[4], const float b[4])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

void CopyColor(float to[4], const float from[4])
{
    for (int i = 0; i < 4; ++i)
        to[i] = from[i];
}

// Marks a cached colour as unknown. A colour with non-negative components cannot equal -1, so the
// next SameColor test fails and the value goes to GL again.
void ForgetColor(float color[4])
{
    for (int i = 0; i < 4; ++i)
        color[i] = -1.0f;
}

// Indexed by fog.mode, so the order must follow the enum. EnableFog checks that the mode lies
// between kFogLinear and kFogExp2 before it reads an entry.
const GLenum kFogModeGLES11[4] = {0, GL_LINEAR, GL_EXP, GL_EXP2};
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Lighting and material

void GfxDeviceGLES::SetFFLighting(bool on, bool, ColorMaterialMode colorMaterial)
{
    // Lighting and colour material are cached separately, so one can change without resending the
    // other. The second parameter is unnamed and has no effect here.
    const int lighting = on ? 1 : 0;
    if (lighting != m_State.lighting)
    {
        if (on)
            gGLES.glEnable(GL_LIGHTING);
        else
            gGLES.glDisable(GL_LIGHTING);
        m_State.lighting = lighting;
    }
    // Lighting has been dealt with by now, so this return cannot lose a change to it.
    if (colorMaterial == m_State.colorMaterial)
        return;
    if (colorMaterial == kColorMatDisabled)
    {
        gGLES.glDisable(GL_COLOR_MATERIAL);
        // GL overwrote them while colour material was on.
        ForgetColor(m_State.matAmbient);
        ForgetColor(m_State.matDiffuse);
    }
    else
    {
        // ES 1.1 cannot choose which colours are tracked: ambient and diffuse follow the vertex
        // colour. Other modes are still enabled and recorded, and because they are recorded the
        // warning comes once per change of mode, not once per call.
        if (colorMaterial != kColorMatAmbientAndDiffuse)
            WarningString("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!");
        gGLES.glEnable(GL_COLOR_MATERIAL);
    }
    m_State.colorMaterial = colorMaterial;
}

// Compares each property with its cached copy and sends it only when it differs. GL_FRONT_AND_BACK
// is the one face value ES 1.1 accepts here.
void GfxDeviceGLES::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                const float emissive[4], float shininess)
{
    // The caller's ambient alpha is replaced by 1, and this replaced colour is both compared and
    // cached. Comparing the caller's array instead would find a difference whenever its alpha is
    // not 1.
    const float ambientOpaque[4] = {ambient[0], ambient[1], ambient[2], 1.0f};
    if (!SameColor(ambientOpaque, m_State.matAmbient))
    {
        gGLES.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambientOpaque);
        CopyColor(m_State.matAmbient, ambientOpaque);
    }
    if (!SameColor(diffuse, m_State.matDiffuse))
    {
        gGLES.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        CopyColor(m_State.matDiffuse, diffuse);
    }
    if (!SameColor(specular, m_State.matSpecular))
    {
        gGLES.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        CopyColor(m_State.matSpecular, specular);
    }
    if (!SameColor(emissive, m_State.matEmissive))
    {
        gGLES.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
        CopyColor(m_State.matEmissive, emissive);
    }
    if (shininess != m_State.matShininess)
    {
        // Maps 0 to 1 onto GL's exponent range of 0 to 128: 0.5 gives 64, 3 is held at 128 and
        // -0.25 at 0. GL raises an error for exponents outside that range.
        float exponent = (shininess < 1.0f ? shininess : 1.0f) * 128.0f;
        if (exponent < 0.0f)
            exponent = 0.0f;
        gGLES.glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, exponent);
        // The cache keeps the caller's value, not the exponent, because the test above compares
        // the caller's value.
        m_State.matShininess = shininess;
    }
    // Colour material overwrites the tracked colours with every vertex colour: send them again next time.
    if (m_State.colorMaterial == kColorMatDisabled || m_State.colorMaterial == kColorMatAmbientAndDiffuse)
    {
        ForgetColor(m_State.matAmbient);
        ForgetColor(m_State.matDiffuse);
    }
    else if (m_State.colorMaterial == kColorMatEmission)
        ForgetColor(m_State.matEmissive);
}

void GfxDeviceGLES::SetAmbient(const float ambient[4])
{
    if (SameColor(ambient, m_State.ambient))
        return;
    gGLES.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    CopyColor(m_State.ambient, ambient);
}

void GfxDeviceGLES::SetColor(const float color[4])
{
    if (SameColor(color, m_State.color))
        return;
    gGLES.glColor4f(color[0], color[1], color[2], color[3]);
    CopyColor(m_State.color, color);
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

// Switches on one GL light and fills it in. Position and spot direction are sent on every call
// because GL stores them in eye space and the view may have moved since. Attenuation and cone do
// not depend on the view, so they are cached.
void GfxDeviceGLES::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= kMaxLightsGLES11)
    {
        ErrorString(FormatString("Light %d is outside the %d lights of the device", light,
                                 static_cast<int>(kMaxLightsGLES11)));
        return;
    }
    LightStateGLES11& state = m_State.lights[light];
    const GLenum name = GL_LIGHT0 + static_cast<GLenum>(light);
    // Compared with 1 instead of tested for non-zero, so any other stored value also leads to the
    // enable call.
    if (state.enabled != 1)
    {
        gGLES.glEnable(name);
        state.enabled = 1;
    }
    // GL turns positions into eye space with the model-view matrix of the moment: the view alone.
    const bool worldIsIdentity = m_WorldMatrix.IsIdentity();
    // With an identity world matrix the loaded model-view matrix already is the view, and both
    // loads can be saved. Otherwise the second load below has to undo this one, or later draws
    // would lose their world transform.
    if (!worldIsIdentity)
        gGLES.glLoadMatrixf(GetViewMatrix().GetPtr());
    // A w of 0 marks a directional light. GL expects the vector pointing towards the light, so the
    // direction is negated: light travelling along (0, -1, 0) is sent as (0, 1, 0, 0).
    if (data.position[3] == 0.0f)
    {
        const float direction[4] = {-data.position[0], -data.position[1], -data.position[2], 0.0f};
        gGLES.glLightfv(name, GL_POSITION, direction);
    }
    else
        gGLES.glLightfv(name, GL_POSITION, data.position);
    // A spotAngle of exactly -1 stands for a light without a cone.
    const bool spot = data.spotAngle != -1.0f;
    // GL transforms the spot direction by the current model-view matrix as well, so it must be
    // sent before the world-view matrix is loaded again.
    if (spot)
        gGLES.glLightfv(name, GL_SPOT_DIRECTION, data.spotDirection);
    if (!worldIsIdentity)
        gGLES.glLoadMatrixf(WorldViewMatrix().GetPtr());
    const float color[4] = {data.color.r, data.color.g, data.color.b, data.color.a};
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    gGLES.glLightfv(name, GL_DIFFUSE, color);
    gGLES.glLightfv(name, GL_SPECULAR, color);
    // The light adds no ambient of its own; ambient light comes from the global value that
    // SetAmbient sends.
    gGLES.glLightfv(name, GL_AMBIENT, black);
    // GL divides the light by 1 + quadAtten * distance * distance: with 0.04 at distance 5 that is
    // 1 + 1, which leaves half the brightness.
    if (data.quadAtten != state.quadAtten)
    {
        gGLES.glLightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
        gGLES.glLightf(name, GL_QUADRATIC_ATTENUATION, data.quadAtten);
        state.quadAtten = data.quadAtten;
    }
    // A cut-off of 180 is GL's value for a light shining in all directions. The exponent and
    // direction left over from an earlier spot then have no effect and need no reset.
    if (data.spotAngle != state.spotAngle)
    {
        if (spot)
        {
            // GL takes cut-offs up to 90 and exponents 0 to 128; wider angles would be an error.
            float cutoff = data.spotAngle * 0.5f;
            // GL measures the cut-off from the axis, hence half the full angle: 60 degrees gives a
            // cut-off of 30 and an exponent of 12. At 200 degrees the half angle of 100 is held at
            // 90 and the exponent of -2 at 0.
            cutoff = cutoff < 0.0f ? 0.0f : (cutoff > 90.0f ? 90.0f : cutoff);
            float exponent = 18.0f - 0.1f * data.spotAngle;
            exponent = exponent < 0.0f ? 0.0f : (exponent > 128.0f ? 128.0f : exponent);
            gGLES.glLightf(name, GL_SPOT_CUTOFF, cutoff);
            gGLES.glLightf(name, GL_SPOT_EXPONENT, exponent);
        }
        else
            gGLES.glLightf(name, GL_SPOT_CUTOFF, 180.0f);
        state.spotAngle = data.spotAngle;
    }
}

// Switches off the lights from startLight upwards, so a caller that has set lights 0 to 2 passes
// 3. A negative start counts as 0, and a start at or past the end does nothing.
void GfxDeviceGLES::DisableLights(int startLight)
{
    // The smaller limit keeps the index within both the lights of the device and the range that
    // SetLight accepts.
    int last = gGraphicsCaps.maxLights < kMaxLightsGLES11 ? gGraphicsCaps.maxLights : kMaxLightsGLES11;
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int light = startLight < 0 ? 0 : startLight; light < last; ++light)
    {
        LightStateGLES11& state = m_State.lights[light];
        if (state.enabled == 0)
            continue;
        const GLenum name = GL_LIGHT0 + static_cast<GLenum>(light);
        gGLES.glLightfv(name, GL_DIFFUSE, black);
        gGLES.glDisable(name);
        state.enabled = 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Fog

void GfxDeviceGLES::EnableFog(const GfxFogParams& fog)
{
    // A mode outside the three fog kinds turns fog off, which also keeps the table lookup below
    // within its bounds.
    if (fog.mode < kFogLinear || fog.mode > kFogExp2)
    {
        DisableFog();
        return;
    }
    // GL_FOG is enabled only together with a change of mode. Code that disables it must therefore
    // also reset m_FogParams.mode, or asking for the same mode again would not bring fog back.
    if (fog.mode != m_FogParams.mode)
    {
        gGLES.glFogf(GL_FOG_MODE, static_cast<GLfloat>(kFogModeGLES11[fog.mode]));
        gGLES.glEnable(GL_FOG);
        m_FogParams.mode = fog.mode;
    }
    if (fog.start != m_FogParams.start)
    {
        gGLES.glFogf(GL_FOG_START, fog.start);
        m_FogParams.start = fog.start;
    }
    if (fog.end != m_FogParams.end)
    {
        gGLES.glFogf(GL_FOG_END, fog.end);
        m_FogParams.end = fog.end;
    }
    if (fog.density != m_FogParams.density)
    {
        gGLES.glFogf(GL_FOG_DENSITY, fog.density);
        m_FogParams.density = fog.density;
    }
    if (!(fog.color == m_FogParams.color))
    {
        const float color[4] = {fog.color.r, fog.color.g, fog.color.b, fog.color.a};
        gGLES.glFogfv(GL_FOG_COLOR, color);
        m_FogParams.color = fog.color;
    }
}

void GfxDeviceGLES::DisableFog()
{
    if (m_FogParams.mode == kFogDisabled)
        return;
    gGLES.glFogf(GL_FOG_DENSITY, 0.0f);
    gGLES.glDisable(GL_FOG);
    DisableFogParams();
}

// ---------------------------------------------------------------------------------------------------------
// Texture units

void GfxDeviceGLES::UpdateTexGenMasks(int unit)
{
    // Each unit owns the same bit in both masks: unit 2 has the value 4. The bit is worked out
    // afresh from enabled and texGen, so this must run after either of them changes. A disabled
    // unit counts in neither mask, although its texGen is kept.
    const TextureUnitStateGLES11& state = m_State.textures[unit];
    const uint32_t bit = 1u << unit;
    const bool linear = state.enabled && (state.texGen == kTexGenObject || state.texGen == kTexGenEyeLinear);
    const bool sphere = state.enabled && state.texGen == kTexGenSphereMap;
    m_State.texGenLinearMask = linear ? (m_State.texGenLinearMask | bit) : (m_State.texGenLinearMask & ~bit);
    m_State.texGenSphereMask = sphere ? (m_State.texGenSphereMask | bit) : (m_State.texGenSphereMask & ~bit);
}

void GfxDeviceGLES::DisableTextureUnit(int unit)
{
    TextureUnitStateGLES11& state = m_State.textures[unit];
    SelectTextureUnit(unit);
    gGLES.glDisable(GL_TEXTURE_2D);
    // texID stays in the state. SetTexture still enables and binds the same texture later, because
    // its shortcut asks for an enabled unit as well.
    state.enabled = false;
    m_State.texGenLinearMask &= ~(1u << unit);
    m_State.texGenSphereMask &= ~(1u << unit);
}

// Binds a texture to a unit and enables texturing there. The dimension is among the unnamed
// parameters: the binding goes to GL_TEXTURE_2D whatever the caller passes.
void GfxDeviceGLES::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension, float bias)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES11)
    {
        ErrorString(FormatString("Texture unit %d is outside the %d units of the device", unit,
                                 static_cast<int>(kMaxTextureUnitsGLES11)));
        return;
    }
    // Selecting before the shortcut below makes this unit the active one on return even when
    // nothing is bound. SetTextureParams depends on that.
    SelectTextureUnit(unit);
    TextureUnitStateGLES11& state = m_State.textures[unit];
    if (state.enabled && state.texID == texture)
        return;
    if (!state.enabled)
    {
        gGLES.glEnable(GL_TEXTURE_2D);
        state.enabled = true;
    }
    gGLES.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    state.texID = texture;
    // The unit may just have been enabled, and its texGen may have been stored while it was off,
    // so the masks have to be brought up to date.
    UpdateTexGenMasks(unit);
    // GL keeps this bias per texture unit, not per texture, so the cached copy belongs to the unit
    // too. An infinite bias is not sent, and the unit keeps its former one.
    if (gGraphicsCaps.hasMipLevelBias && bias != state.bias && !std::isinf(bias))
    {
        gGLES.glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, bias);
        state.bias = bias;
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter,
                                     TextureWrapMode wrap, int anisoLevel, bool hasMipMap, int)
{
    // glTexParameter changes the texture bound to the active unit, so the texture is first bound
    // to unit 0. It stays bound there afterwards in place of the previous one.
    SetTexture(kShaderFragment, 0, 0, texture, dim, 0.0f);
    if (gGraphicsCaps.hasAnisoFilter)
    {
        // The level ends up between 1 and the device's maximum: 16 on a device with 8 becomes 8,
        // and 0 becomes 1 because GL refuses anything lower.
        const int level = anisoLevel < gGraphicsCaps.maxAnisoLevel ? anisoLevel : gGraphicsCaps.maxAnisoLevel;
        gGLES.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(level < 1 ? 1 : level));
    }
    const GLint wrapMode = wrap == kTexWrapClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    // The mode also indexes the three mip filters below, so an unknown filter becomes bilinear
    // instead of reading outside the table.
    int mode = filter >= kTexFilterNearest && filter <= kTexFilterTrilinear ? static_cast<int>(filter)
                                                                             : kTexFilterBilinear;
    if (!hasMipMap && mode == kTexFilterTrilinear)
        mode = kTexFilterBilinear;
    const GLint magFilter = mode == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    static const GLint kMipFilters[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    // Without mip levels the minifying filter must not be a mipmap one: GL would regard the
    // texture as incomplete and sample as if texturing were off.
    const GLint minFilter = hasMipMap ? kMipFilters[mode] : magFilter;
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

// Stores the transform without any GL call. SetTexGenAndFixedFunctionState loads it before a draw,
// when the world-view matrix it may have to be combined with is known. A null matrix counts as
// identity.
void GfxDeviceGLES::SetTextureTransform(int unit, TextureDimension, TexGenMode texGen, bool identity,
                                        const float matrix[16])
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES11)
    {
        ErrorString(FormatString("Texture unit %d is outside the %d units of the device", unit,
                                 static_cast<int>(kMaxTextureUnitsGLES11)));
        return;
    }
    TextureUnitStateGLES11& state = m_State.textures[unit];
    state.texGen = texGen;
    if (identity || matrix == nullptr)
        state.textureMatrix.SetIdentity();
    else
        for (int i = 0; i < 16; ++i)
            state.textureMatrix[i] = matrix[i];
    // The flag only allows a load to be skipped. textureMatrix is set to identity as well, since
    // the generated modes multiply by it without looking at the flag.
    state.identityMatrix = identity || matrix == nullptr;
    UpdateTexGenMasks(unit);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    const GLuint name = static_cast<GLuint>(texture);
    gGLES.glDeleteTextures(1, &name);
    ForgetTextureLevelsGLES(texture);
    // GL may hand the freed name to a new texture. A unit that still remembered it would make
    // SetTexture take the new texture for the bound one and skip the bind.
    for (int unit = 0; unit < kMaxTextureUnitsGLES11; ++unit)
        if (m_State.textures[unit].texID == texture)
        {
            m_State.textures[unit].Invalidate();
            m_State.texGenLinearMask &= ~(1u << unit);
            m_State.texGenSphereMask &= ~(1u << unit);
        }
}

bool GfxDeviceGLES::IsTexGenObjectOrEyeLinear(int unit) const
{
    // The range is checked before the shift, because shifting by a negative count is undefined.
    if (unit < 0 || unit >= kMaxTextureUnitsGLES11)
        return false;
    return (m_State.texGenLinearMask & (1u << unit)) != 0;
}

bool GfxDeviceGLES::IsTexGenSphereMap(int unit) const
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES11)
        return false;
    return (m_State.texGenSphereMask & (1u << unit)) != 0;
}

bool GfxDeviceGLES::HasTexGenLinearUnits() const
{
    return m_State.texGenLinearMask != 0;
}

bool GfxDeviceGLES::HasTexGenSphereUnits() const
{
    return m_State.texGenSphereMask != 0;
}

// Loads the texture matrix of each enabled unit that needs it. Call it after the world, view and
// texture state are set, as the result depends on all of them.
void GfxDeviceGLES::SetTexGenAndFixedFunctionState(int)
{
    const int units = TextureUnitCount();
    bool textureMode = false;
    for (int unit = 0; unit < units; ++unit)
    {
        TextureUnitStateGLES11& state = m_State.textures[unit];
        if (!state.enabled)
            continue;
        const int mode = state.texGen < 0 ? kTexGenDisabled : state.texGen;
        Matrix4x4f load;
        if (mode == kTexGenDisabled || mode == kTexGenObject)
        {
            // Only identity is remembered as loaded. Any other matrix is loaded on each call
            // without a comparison.
            if (state.identityMatrix && state.identityMatrixApplied)
                continue;
            if (state.identityMatrix)
                load.SetIdentity();
            else
                load = state.textureMatrix;
            state.identityMatrixApplied = state.identityMatrix;
        }
        else
        {
            // These modes depend on the world-view matrix, which can differ from one draw to the
            // next, so their result is never skipped.
            const Matrix4x4f& worldView = WorldViewMatrix();
            if (mode == kTexGenEyeLinear)
                MultiplyMatrices4x4(&state.textureMatrix, &worldView, &load);
            else if (mode == kTexGenSphereMap)
            {
                // Elements 0 to 2 form the first column of the column-major matrix. Its length is
                // the scale along x, which is taken as the scale of all axes.
                const float length = std::sqrt(worldView[0] * worldView[0] + worldView[1] * worldView[1] +
                                               worldView[2] * worldView[2]);
                // Dividing by the length takes the object's scale out: a length of 2 gives 0.25. A
                // zero column would mean a division by zero, so plain 0.5 is used.
                const float scale = length > 0.0f ? 0.5f / length : 0.5f;
                Matrix4x4f sphere;
                // At unit scale this matrix halves x and y and adds 0.5, so -1 goes to 0 and 1
                // goes to 1, the range of texture coordinates. The z row is cleared because a 2D
                // texture reads only the first two.
                sphere.SetIdentity();
                sphere.Get(0, 0) = scale;
                sphere.Get(1, 1) = scale;
                sphere.Get(2, 2) = 0.0f;
                sphere.Get(0, 3) = 0.5f;
                sphere.Get(1, 3) = 0.5f;
                Matrix4x4f sphereView;
                MultiplyMatrices4x4(&sphere, &worldView, &sphereView);
                MultiplyMatrices4x4(&state.textureMatrix, &sphereView, &load);
            }
            else
            {
                WarningString("TexGen cube modes are not supported by OpenGLES!");
                load.SetIdentity();
            }
            // The unit can no longer be assumed to hold identity, so a later return to a plain
            // identity transform must really load it.
            state.identityMatrixApplied = false;
        }
        // GL has a separate texture matrix for each unit, and the load goes to the active one.
        SelectTextureUnit(unit);
        // The matrix mode is switched at the first load, so a call with nothing to load leaves it
        // alone.
        if (!textureMode)
        {
            gGLES.glMatrixMode(GL_TEXTURE);
            textureMode = true;
        }
        gGLES.glLoadMatrixf(load.GetPtr());
    }
    // SetLight calls glLoadMatrixf without setting a mode, so model-view must be the current one
    // again on return.
    if (textureMode)
        gGLES.glMatrixMode(GL_MODELVIEW);
}

// ---------------------------------------------------------------------------------------------------------
// Texture combiners

namespace
{
// Indexed by the two-bit source fields of a combiner code, so the order is part of that format.
const GLenum kCombinerSourceGLES11[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
const GLenum kCombinerOperandGLES11[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
// Indexed by bits 8 to 10 of a two-operand code. The dot3 pair has to stay at 6 and 7, which
// ApplyCombinerGLES recognises by the mask 0x600.
const GLenum kCombinerOperationGLES11[8] = {GL_REPLACE,  GL_MODULATE, GL_ADD,      GL_ADD_SIGNED,
                                            GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};

// Bit 15 marks the interpolating form, where bits 8 to 9 and 11 to 12 describe a third argument
// instead of an operation.
bool IsThreeOperand(uint32_t code)
{
    return (code & 0x8000u) != 0;
}

// Operands are stored as bits: bit 0 (of the field) the alpha form, bit 1 the one-minus form.
GLenum CombinerOperand(uint32_t field)
{
    return kCombinerOperandGLES11[field & 3u];
}

// GL uses different enums for the colour and alpha halves of a combiner. With one table for each,
// SendCombiner can serve both.
struct CombinerTargets
{
    GLenum combine;
    GLenum source[3];
    GLenum operand[3];
    GLenum scale;
};
const CombinerTargets kRGBTargets = {
    GL_COMBINE_RGB, {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB}, {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
    GL_RGB_SCALE};
const CombinerTargets kAlphaTargets = {GL_COMBINE_ALPHA,
                                       {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA},
                                       {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA},
                                       GL_ALPHA_SCALE};

// Decodes a combiner code for the active unit. Bits 24 to 31 hold the scale, 18 to 23 and 16 to 17
// operand and source A, 2 to 7 and 0 to 1 operand and source B, with the operation or third
// argument between. So 0x01010103 means texture modulated by primary colour at scale 1.
void SendCombiner(const CombinerTargets& targets, uint32_t code, bool alpha)
{
    const uint32_t sourceA = (code >> 16) & 3u;
    const uint32_t operandA = (code >> 18) & 0x3Fu;
    const uint32_t sourceB = code & 3u;
    const uint32_t operandB = (code >> 2) & 0x3Fu;
    // The alpha environment reads only alpha: an operand keeps just its one-minus form.
    const GLenum glOperandA =
        alpha ? ((operandA & 2u) != 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA) : CombinerOperand(operandA);
    const GLenum glOperandB =
        alpha ? ((operandB & 2u) != 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA) : CombinerOperand(operandB);
    if (IsThreeOperand(code))
    {
        const uint32_t sourceC = (code >> 8) & 3u;
        // Adding 1 forces an alpha form: field 0 gives 1, which is GL_SRC_ALPHA, and field 1 gives
        // 3, which is GL_ONE_MINUS_SRC_ALPHA.
        const uint32_t operandC = 2u * ((code >> 11) & 3u) + 1u;
        // GL computes A * C + B * (1 - C), so the third argument is the blend weight between the
        // other two.
        gGLES.glTexEnvi(GL_TEXTURE_ENV, targets.combine, GL_INTERPOLATE);
        gGLES.glTexEnvi(GL_TEXTURE_ENV, targets.source[0], static_cast<GLint>(kCombinerSourceGLES11[sourceA]));
        gGLES.glTexEnvi(GL_TEXTURE_ENV, targets.operand[0], static_cast<GLint>(glOperandA));
        gGLES.glTexEnvi(GL_TEXTURE_ENV, targets.source[1], static_cast<GLint>(kCombinerSourceGLES11[sourceB]));
        gGLES.glTexEnvi(GL_TEXTURE_ENV, targets.operand[1], static_cast<GLint>(glOperandB));
        gGLES.glTexEnvi(GL_TEXTURE_ENV, targets.source[2], static_cast<GLint>(kCombinerSourceGLES11[sourceC]));
        const GLenum glOperandC =
            alpha ? ((operandC & 2u) != 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA) : CombinerOperand(operandC);
        gGLES.glTexEnvi(GL_TEXTURE_ENV, targets.operand[2], static_cast<GLint>(glOperandC));
    }
    else
    {
        const uint32_t operation = ((code >> 8) & 0xFFu) & 7u;
        gGLES.glTexEnvi(GL_TEXTURE_ENV, targets.combine, static_cast<GLint>(kCombinerOperationGLES11[operation]));
        gGLES.glTexEnvi(GL_TEXTURE_ENV, targets.source[0], static_cast<GLint>(kCombinerSourceGLES11[sourceA]));
        gGLES.glTexEnvi(GL_TEXTURE_ENV, targets.operand[0], static_cast<GLint>(glOperandA));
        gGLES.glTexEnvi(GL_TEXTURE_ENV, targets.source[1], static_cast<GLint>(kCombinerSourceGLES11[sourceB]));
        gGLES.glTexEnvi(GL_TEXTURE_ENV, targets.operand[1], static_cast<GLint>(glOperandB));
    }
    // GL accepts only 1, 2 and 4 as a scale, so the top byte of the code must hold one of these.
    gGLES.glTexEnvf(GL_TEXTURE_ENV, targets.scale, static_cast<float>((code >> 24) & 0xFFu));
}
} // namespace

// The state passed in must belong to the active unit: glTexEnv acts on that unit while the cache
// is updated in the argument.
void ApplyCombinerGLES(TextureUnitStateGLES11& unit, uint32_t rgb, uint32_t alpha)
{
    if (static_cast<int>(rgb) != unit.rgbCombiner)
    {
        // The environment mode is sent only along with a new colour code, so code that changes the
        // mode elsewhere must also reset rgbCombiner.
        gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        SendCombiner(kRGBTargets, rgb, false);
        unit.rgbCombiner = static_cast<int>(rgb);
        // The dot3 operations write alpha themselves; the alpha environment stays as it is.
        if ((rgb & 0x600u) == 0x600u)
        {
            unit.alphaCombiner = static_cast<int>(alpha);
            return;
        }
    }
    if (static_cast<int>(alpha) != unit.alphaCombiner)
    {
        SendCombiner(kAlphaTargets, alpha, true);
        unit.alphaCombiner = static_cast<int>(alpha);
    }
}

// Checks whether the fixed pipeline can run these stages and wraps them; an empty handle means it
// cannot. A count of 0 is valid and yields a program that turns the texture units off when it is
// set.
TextureCombinersHandle GfxDeviceGLES::CreateTextureCombiners(int count, const Glazework::TextureStage* stages,
                                                             const Glazework::PropertySheet* props)
{
    if (count < 0 || count > gGraphicsCaps.maxTexImageUnits || count > kMaxTextureUnitsGLES11 ||
        (count > 0 && stages == nullptr))
        return TextureCombinersHandle();
    for (int i = 0; i < count; ++i)
    {
        const Glazework::TextureStage& stage = stages[i];
        // In the three-operand form SendCombiner does not read bits 13 and 14, so a stage that
        // uses them is refused instead of being drawn as something else.
        if (IsThreeOperand(stage.colorCombiner) && ((stage.colorCombiner >> 13) & 3u) != 0)
            return TextureCombinersHandle();
        const Glazework::TexEnv* env = props != nullptr ? props->GetTexEnv(stage.texture) : nullptr;
        if (env == nullptr)
            continue;
        // The dimension of the bound texture decides; the property's declared one stands in while
        // nothing is bound.
        const int dim = env->GetBoundDimension() != kTexDimNone ? env->GetBoundDimension() : env->GetPropertyDimension();
        // InitGLES11 sets both flags to false, so after that setup cube and 3D stages are refused.
        if ((dim == kTexDimCUBE && !gGraphicsCaps.supportsCubeRenderTexture) ||
            (dim == kTexDim3D && !gGraphicsCaps.supportsVolumeRenderTexture))
            return TextureCombinersHandle();
    }
    TextureCombinersGLES* combiners = new TextureCombinersGLES();
    combiners->count = count;
    // Only the pointer is kept. The caller's stage array must stay alive and in place until the
    // program is deleted.
    combiners->stages = stages;
    return TextureCombinersHandle(combiners);
}

void GfxDeviceGLES::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    TextureCombinersGLES* program = static_cast<TextureCombinersGLES*>(combiners.object);
    // A later program could be allocated at the same address, and a stale pointer would make
    // SetTextureCombiners take it for the one already applied.
    if (program != nullptr && program == m_LastCombiners)
        m_LastCombiners = nullptr;
    delete program;
    combiners = TextureCombinersHandle();
}

void GfxDeviceGLES::ClearTextureCombinerCache()
{
    m_LastCombiners = nullptr;
    m_LastCombinerProps = nullptr;
}

void GfxDeviceGLES::SetTextureCombiners(TextureCombinersHandle handle, const Glazework::PropertySheet* props)
{
    const TextureCombinersGLES* combiners = static_cast<const TextureCombinersGLES*>(handle.object);
    // Reuse is decided by address alone. After changing values inside the same property sheet, a
    // caller needs ClearTextureCombinerCache to have them applied while reuse is on.
    if (!(IsCombinerReuse() && combiners == m_LastCombiners && props == m_LastCombinerProps))
    {
        m_LastCombiners = combiners;
        m_LastCombinerProps = props;
        // A null handle counts as a program without stages, so the loop goes straight to disabling
        // the units.
        const int count = combiners != nullptr ? combiners->count : 0;
        const int units = TextureUnitCount();
        for (int unit = 0; unit < units; ++unit)
        {
            if (unit >= count)
            {
                // Units past the last stage may still be on from an earlier program and would add
                // their texture to the result.
                for (int rest = unit; rest < units; ++rest)
                    if (m_State.textures[rest].enabled)
                        DisableTextureUnit(rest);
                break;
            }
            const Glazework::TextureStage& stage = combiners->stages[unit];
            Glazework::TexEnv* env = Pass::GetTexEnvForStage(stage, props);
            if (env != nullptr)
            {
                Glazework::TextureBinding binding;
                env->Prepare(static_cast<uint32_t>(unit), props, binding);
                Glazework::TexEnv::ApplyToUnit(unit, static_cast<uint32_t>(unit), binding);
            }
            else
                SelectTextureUnit(unit);
            // The colour can depend on the property sheet, so it is resolved anew and sent without
            // a cache.
            if (stage.hasConstantColor)
            {
                const Vector4f color = Glazework::ResolveVector(stage.constantColor, props);
                const float values[4] = {color.x, color.y, color.z, color.w};
                gGLES.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, values);
            }
            ApplyCombinerGLES(m_State.textures[unit], stage.colorCombiner, stage.alphaCombiner);
        }
    }
    // This runs on the reuse path too, so unit 0 is active on return whichever way was taken.
    SelectTextureUnit(0);
}

// ---------------------------------------------------------------------------------------------------------
// Immediate mode: the collected vertices are drawn from client memory.

void GfxDeviceGLES::ImmediateEnd()
{
    const size_t count = m_ImmediateVertices.size();
    if (count == 0)
        return;
    const uint32_t stride = sizeof(ImmediateVertexGLES11);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(m_ImmediateVertices.data());
    // With a vertex buffer bound, GL would read the pointers below as offsets into that buffer.
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
    ClientArrayGLES arrays[kClientArrayCountGLES];
    arrays[kClientArrayVertexGLES] = {base + offsetof(ImmediateVertexGLES11, vertex), stride, 3, GL_FLOAT};
    arrays[kClientArrayNormalGLES] = {base + offsetof(ImmediateVertexGLES11, normal), stride, 3, GL_FLOAT};
    arrays[kClientArrayColorGLES] = {base + offsetof(ImmediateVertexGLES11, color), stride, 4, GL_UNSIGNED_BYTE};
    uint32_t mask = (1u << kClientArrayVertexGLES) | (1u << kClientArrayNormalGLES) | (1u << kClientArrayColorGLES);
    const int units = TextureUnitCount();
    for (int unit = 0; unit < units; ++unit)
    {
        // Each unit has its own pair of floats, 8 bytes in all, so unit 1 reads 8 bytes after unit
        // 0.
        arrays[kClientArrayTexCoord0GLES + unit] = {base + offsetof(ImmediateVertexGLES11, texCoords) + unit * 8,
                                                    stride, 2, GL_FLOAT};
        mask |= 1u << (kClientArrayTexCoord0GLES + unit);
    }
    SetClientArraysGLES(mask, arrays);
    SetTexGenAndFixedFunctionState(1);

    const GLsizei vertices = static_cast<GLsizei>(count);
    int primitives = 0;
    switch (m_ImmediateMode)
    {
    case kPrimitiveTriangles:
        gGLES.glDrawArrays(GL_TRIANGLES, 0, vertices);
        primitives = vertices / 3;
        break;
    case kPrimitiveTriangleStrip:
        gGLES.glDrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
        // The first triangle takes three vertices and each further one adds another: 5 vertices
        // make 3 triangles, and 2 make none.
        primitives = vertices > 2 ? vertices - 2 : 0;
        break;
    case kPrimitiveQuads:
        // Whole quads only: the indices of a partial one would reach past the vertices.
        gGLES.glDrawElements(GL_TRIANGLES, (vertices / 4) * 6, GL_UNSIGNED_SHORT, GetSharedQuadIndices());
        // A quad is two triangles made from six indices: 10 vertices give 2 quads, 12 indices and
        // 4 triangles, and the last 2 vertices are not drawn.
        primitives = (vertices / 4) * 2;
        break;
    case kPrimitiveLines:
        gGLES.glDrawArrays(GL_LINES, 0, vertices);
        primitives = vertices / 2;
        break;
    default:
        // The vertices of an unsupported type are reported but still cleared below, so they cannot
        // end up in the next batch.
        ErrorString(FormatString("Immediate mode cannot draw primitive type %d", static_cast<int>(m_ImmediateMode)));
        break;
    }
    // This test relies on the enum order: a type drawn by the switch but placed after
    // kPrimitiveLines would be missing from the statistics.
    if (m_ImmediateMode <= kPrimitiveLines)
        m_Stats.AddDrawCall(primitives, vertices);

    // The arrays point into the vertex list: only the position array, which every draw sets, stays on.
    EnableClientArraysGLES(1u << kClientArrayVertexGLES);
    // GL reads client arrays during the draw call itself, so the list may be emptied now but not
    // earlier.
    m_ImmediateVertices.clear();
}
