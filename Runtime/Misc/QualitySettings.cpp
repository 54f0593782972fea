/*
 * Keeps a list of quality levels with an index to the current one, and pushes the current level's
 * values out to the engine. After loading, the levels are checked, the index may be replaced by
 * the player's stored preference, and ApplyCurrentLevel passes the values on through gServices, a
 * table of function pointers whose null entries are skipped. Reading, writing, reference remapping
 * and type-tree building share one Transfer template per type, so all four follow the same field
 * order. GetCurrent goes through EnsureCurrentLevel, so the list is never indexed while empty.
 */
#include "Runtime/Misc/QualitySettings.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
const char* const kQualityPreferenceKey = "HalvoGraphicsQuality";
// An index into the table of MakeDefaultLevels, where row 3 is "Good"; it has to move with that
// row.
const int kGoodLevel = 3;

QualitySettingsServices gServices = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Only the type-tree visitor records versions.
template <class TransferFunction> inline void SetTypeVersion(TransferFunction&, int) {}
inline void SetTypeVersion(TypeTreeTransfer& transfer, int version)
{
    transfer.SetVersion(version);
}

int Clamp(int value, int low, int high)
{
    // Expects low not to exceed high. For an empty list the upper bound would be -1, which is why
    // EnsureCurrentLevel fills the list before it calls this.
    return value < low ? low : (value > high ? high : value);
}

void ClassCallbackDoingNothing() {}
} // namespace

void SetQualitySettingsServices(const QualitySettingsServices* services)
{
    if (services != nullptr)
        gServices = *services;
    else
        gServices = QualitySettingsServices{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

const QualitySettingsServices& GetQualitySettingsServices()
{
    return gServices;
}

// These values match the "Fastest" row in MakeDefaultLevels. shadowProjection and maximumLODLevel
// appear in no row, so changing them here changes all six default levels.
QualitySetting::QualitySetting()
    : name("Fastest"), pixelLightCount(0), shadows(0), shadowResolution(0), shadowProjection(1),
      shadowCascades(1), shadowDistance(15.0f), blendWeights(1), textureQuality(1), anisotropicTextures(0),
      antiAliasing(0), softParticles(false), softVegetation(false), vSyncCount(0), lodBias(0.3f),
      maximumLODLevel(0), particleRaycastBudget(4)
{
}

void QualitySetting::CheckConsistency()
{
    if (pixelLightCount < 0)
        pixelLightCount = 0;
    shadows = Clamp(shadows, 0, 2);
    shadowResolution = Clamp(shadowResolution, 0, 3);
    shadowProjection = Clamp(shadowProjection, 0, 1);
    // Cascades come as 1, 2 or 4, so 3 falls back to 2; blendWeights below is treated the same
    // way.
    shadowCascades = Clamp(shadowCascades, 1, 4);
    if (shadowCascades == 3)
        shadowCascades = 2;
    // "Not above zero" also catches NaN, which would otherwise pass every later comparison.
    if (!(shadowDistance >= 0.0f))
        shadowDistance = 0.0f;
    blendWeights = Clamp(blendWeights, 1, 4);
    if (blendWeights == 3)
        blendWeights = 2;
    textureQuality = Clamp(textureQuality, 0, 10);
    anisotropicTextures = Clamp(anisotropicTextures, 0, 3);
    // Rounds down to 0, 2, 4 or 8: 1 gives 0, 3 gives 2, 6 gives 4 and 16 gives 8.
    if (antiAliasing <= 1)
        antiAliasing = 0;
    else if (antiAliasing < 4)
        antiAliasing = 2;
    else if (antiAliasing < 8)
        antiAliasing = 4;
    else
        antiAliasing = 8;
    vSyncCount = Clamp(vSyncCount, 0, 2);
    if (!(lodBias > 0.0f))
        lodBias = 0.0f;
    maximumLODLevel = Clamp(maximumLODLevel, 0, 7);
}

// The order of these calls is the order in the stream; a field moved, added or removed changes the
// layout that saved data was written with.
template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    SetTypeVersion(transfer, 2);
    transfer.Transfer(name, "name", 2048);
    transfer.Align();
    transfer.Transfer(pixelLightCount, "pixelLightCount", 2048);
    transfer.Transfer(shadows, "shadows", 2048);
    transfer.Transfer(shadowResolution, "shadowResolution", 2048);
    transfer.Transfer(shadowProjection, "shadowProjection", 2048);
    transfer.Transfer(shadowCascades, "shadowCascades", 2048);
    transfer.Transfer(shadowDistance, "shadowDistance", 2048);
    transfer.Transfer(blendWeights, "blendWeights", 2048);
    transfer.Transfer(textureQuality, "textureQuality", 2048);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", 2048);
    transfer.Transfer(antiAliasing, "antiAliasing", 2048);
    transfer.Transfer(softParticles, "softParticles", 2048);
    transfer.Transfer(softVegetation, "softVegetation", 2049);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", 2048);
    transfer.Transfer(lodBias, "lodBias", 2048);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", 2048);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", 2048);
    transfer.Align();
}

QualitySettings::QualitySettings(MemoryLabel label)
    : GlobalGameManager(label), m_StrippedMaximumLODLevel(0), m_CurrentQuality(0)
{
}

int QualitySettings::GetClassID() const
{
    return CLASS_QualitySettings;
}

std::vector<QualitySetting> QualitySettings::MakeDefaultLevels()
{
    struct Column
    {
        const char* name;
        int pixelLightCount, shadows, shadowResolution, shadowCascades;
        float shadowDistance;
        int blendWeights, textureQuality, anisotropicTextures, antiAliasing;
        bool softParticles, softVegetation;
        int vSyncCount;
        float lodBias;
        int particleRaycastBudget;
    };
    // Values follow the member order of Column: a member inserted there must be inserted at the
    // same place in every row.
    static const Column kColumns[] = {
        {"Fastest", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, false, false, 0, 0.3f, 4},
        {"Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, false, false, 0, 0.4f, 16},
        {"Simple", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, false, false, 0, 0.7f, 64},
        {"Good", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, false, true, 1, 1.0f, 256},
        {"Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, true, true, 1, 1.5f, 1024},
        {"Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, true, true, 1, 2.0f, 4096},
    };
    std::vector<QualitySetting> levels;
    levels.reserve(sizeof(kColumns) / sizeof(kColumns[0]));
    for (const Column& c : kColumns)
    {
        // Every level starts as "Fastest"; shadowProjection and maximumLODLevel keep its values.
        QualitySetting level;
        level.name = c.name;
        level.pixelLightCount = c.pixelLightCount;
        level.shadows = c.shadows;
        level.shadowResolution = c.shadowResolution;
        level.shadowCascades = c.shadowCascades;
        level.shadowDistance = c.shadowDistance;
        level.blendWeights = c.blendWeights;
        level.textureQuality = c.textureQuality;
        level.anisotropicTextures = c.anisotropicTextures;
        level.antiAliasing = c.antiAliasing;
        level.softParticles = c.softParticles;
        level.softVegetation = c.softVegetation;
        level.vSyncCount = c.vSyncCount;
        level.lodBias = c.lodBias;
        level.particleRaycastBudget = c.particleRaycastBudget;
        levels.push_back(level);
    }
    return levels;
}

void QualitySettings::Reset()
{
    GlobalGameManager::Reset();
    m_QualitySettings = MakeDefaultLevels();
    m_CurrentQuality = kGoodLevel;
}

// Afterwards the list has at least one level and the index lies inside it. With six levels an
// index of 9 becomes 5; an empty list gets a single "Good" level at index 0.
void QualitySettings::EnsureCurrentLevel()
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevels()[kGoodLevel]);
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, static_cast<int>(m_QualitySettings.size()) - 1);
}

void QualitySettings::CheckConsistency()
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevels()[kGoodLevel]);
    for (QualitySetting& level : m_QualitySettings)
        level.CheckConsistency();
    EnsureCurrentLevel();
}

void QualitySettings::PostLoad(int mode)
{
    GlobalGameManager::PostLoad(mode);
    // Nothing guarantees the consistency check ran on loaded data, and the list is indexed below.
    CheckConsistency();
    // The loaded index serves as the default when no preference is stored. A stored one may come
    // from a list of another length, so it is clamped again: with six levels 7 gives 5, and -2
    // gives 0.
    const int preferred = PlayerPrefsGetInt(kQualityPreferenceKey, m_CurrentQuality);
    const int last = static_cast<int>(m_QualitySettings.size()) - 1;
    m_CurrentQuality = preferred < 0 ? 0 : (preferred < last ? preferred : last);
    // With applyScreen false the previous index is not looked at: loading sets the rendering
    // values but requests no resolution.
    ApplyCurrentLevel(-1, false);
}

// The returned reference points into the list and holds only until the list changes. The method is
// not const because it may first have to repair the list and the index.
const QualitySetting& QualitySettings::GetCurrent()
{
    EnsureCurrentLevel();
    return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)];
}

void QualitySettings::ApplyCurrentLevel(int previous, bool applyScreen)
{
    // A copy, so the values stay valid even if one of the services called below changes the list.
    const QualitySetting level = GetCurrent();
    if (gServices.setAnisotropicMode != nullptr)
        gServices.setAnisotropicMode(level.anisotropicTextures, false);
    if (gServices.setGlobalMipLimit != nullptr)
        gServices.setGlobalMipLimit(level.textureQuality, true);
    if (gServices.setLODBias != nullptr)
        gServices.setLODBias(level.lodBias);

    // In a running game the stripped limit is a lower bound: a level with 0 and a stripped limit
    // of 2 gives 2. Otherwise the level's own value is used.
    int maximumLOD = level.maximumLODLevel;
    if (IsGameRunning() && m_StrippedMaximumLODLevel > maximumLOD)
        maximumLOD = m_StrippedMaximumLODLevel;
    if (gServices.setMaximumLODLevel != nullptr)
        gServices.setMaximumLODLevel(maximumLOD);

    if (!applyScreen)
        return;
    // A previous index outside the list cannot be compared: the surface is rebuilt to be safe.
    if (previous >= 0 && previous < static_cast<int>(m_QualitySettings.size()))
    {
        const QualitySetting& before = m_QualitySettings[static_cast<size_t>(previous)];
        // Only these two values call for a new surface. "Beautiful" to "Fantastic" keeps 2 and 1
        // and stops here, while "Simple" to "Good" turns vSyncCount from 0 to 1 and goes on.
        if (before.antiAliasing == level.antiAliasing && before.vSyncCount == level.vSyncCount)
            return;
    }
    QualityScreenState screen;
    if (gServices.getScreenState == nullptr || gServices.requestResolution == nullptr ||
        !gServices.getScreenState(screen))
        return;
    // A requested size of -1 stands for none, so the current size is asked for again; each
    // dimension is decided by itself.
    const int width = screen.requestedWidth == -1 ? screen.width : screen.requestedWidth;
    const int height = screen.requestedHeight == -1 ? screen.height : screen.requestedHeight;
    gServices.requestResolution(width, height, screen.fullScreen, screen.refreshRate);
}

template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    SetTypeVersion(transfer, 5);
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", 2048);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", 2048);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

void QualitySettings::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void QualitySettings::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void QualitySettings::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void QualitySettings::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

float GetShadowDistance()
{
    QualitySettings* settings = GetQualitySettings();
    return settings != nullptr ? settings->GetCurrent().shadowDistance : 0.0f;
}

void RegisterClass_QualitySettings()
{
    // The base class is registered before the class derived from it, and the test keeps it from
    // being registered twice.
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_QualitySettings, CLASS_GlobalGameManager, "QualitySettings",
                          static_cast<int>(sizeof(QualitySettings)), &ProduceObject<QualitySettings>, false);
}

void RegisterClassCallbacks_QualitySettings()
{
    // The empty function fills two callback slots for which this class has nothing to do.
    Object::RegisterClassCallbacks(CLASS_QualitySettings, &RegisterClass_QualitySettings,
                                   &ClassCallbackDoingNothing, &ClassCallbackDoingNothing, nullptr);
}
