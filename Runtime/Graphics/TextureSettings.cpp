/*
 * Holds the global anisotropic mode with its pair of limits, and resets or clamps one texture's
 * sampler values. A mode change stores the mode, then the limits, and only then walks the loaded
 * textures, so that whatever they read while applying their settings is already the new policy.
 * Calling SetAnisoLimits alone stores new limits without making any texture apply them.
 */
#include "Runtime/Graphics/TextureSettings.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
int gAnisotropicMode = TextureSettings::kAnisoEnabled;
int gUserMinAniso = TextureSettings::kMinAnisoLimit;
int gUserMaxAniso = TextureSettings::kMaxAnisoLimit;
const char* const kTextureSettingsFile = "Runtime/Graphics/TextureSettings";
} // namespace

TextureSettings::TextureSettings()
{
    Reset();
}

void TextureSettings::Reset()
{
    m_FilterMode = kFilterBilinear;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapMode = kWrapRepeat;
}

void TextureSettings::SetAnisotropicMode(int mode, bool force)
{
    // Setting the same mode again skips the walk over every texture; force runs it anyway and also
    // puts back the mode's own limits after a direct SetAnisoLimits call.
    if (mode == gAnisotropicMode && !force)
        return;
    gAnisotropicMode = mode;
    // The mode works through the limits: off pins every texture to 1, forced raises the floor to 9.
    if (mode == kAnisoDisabled)
        SetAnisoLimits(1, 1);
    else if (mode == kAnisoForceEnabled)
        SetAnisoLimits(9, 16);
    else
        SetAnisoLimits(1, 16);
    dynamic_array<Object*> textures(kMemTextureTemp);
    Object::FindObjectsOfType(CLASS_Texture, &textures, false);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int TextureSettings::GetAnisotropicMode()
{
    return gAnisotropicMode;
}

void TextureSettings::GetAnisoLimits(int& minAniso, int& maxAniso)
{
    minAniso = gUserMinAniso;
    maxAniso = gUserMaxAniso;
}

void TextureSettings::SetAnisoLimits(int minAniso, int maxAniso)
{
    gUserMinAniso = minAniso;
    gUserMaxAniso = maxAniso;
    // Reported and kept: the device clamps what it hands to the sampler to its own limit.
    if (gUserMinAniso < kMinAnisoLimit)
        LogMessage("gUserMinAniso < 1", 0, kTextureSettingsFile, __LINE__, kLogModeError);
    if (gUserMaxAniso > kMaxAnisoLimit)
        LogMessage("gUserMaxAniso > 16", 0, kTextureSettingsFile, __LINE__, kLogModeError);
}

void TextureSettings::CheckConsistency()
{
    // Clamps to the nearest valid value: a filter of 7 becomes 2 and -1 becomes 0. Anisotropy and
    // mip bias are left as read.
    m_FilterMode = m_FilterMode < kFilterNearest ? kFilterNearest
                                                 : (m_FilterMode > kFilterTrilinear ? kFilterTrilinear : m_FilterMode);
    m_WrapMode = m_WrapMode < kWrapRepeat ? kWrapRepeat : (m_WrapMode > kWrapClamp ? kWrapClamp : m_WrapMode);
}
