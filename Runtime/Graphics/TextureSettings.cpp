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
    if (mode == gAnisotropicMode && !force)
        return;
    gAnisotropicMode = mode;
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
    // A limit outside what any device supports would reach the sampler state unchecked.
    if (gUserMinAniso < kMinAnisoLimit)
    {
        LogMessage("gUserMinAniso < 1", 0, kTextureSettingsFile, __LINE__, kLogModeError);
        gUserMinAniso = kMinAnisoLimit;
    }
    if (gUserMaxAniso > kMaxAnisoLimit)
    {
        LogMessage("gUserMaxAniso > 16", 0, kTextureSettingsFile, __LINE__, kLogModeError);
        gUserMaxAniso = kMaxAnisoLimit;
    }
}
