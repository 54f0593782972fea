#pragma once
// The quality levels of the build (manager-table slot 13, GetQualitySettings from ManagerTable.h): a
// list of named bundles of rendering trade-offs and the index of the one in use. Readers take the
// current level through GetCurrent; the list always holds at least one level once the manager was reset
// or loaded, and GetCurrent establishes that itself for a manager that was neither.
//
// Applying a level pushes its texture and level-of-detail fields into their global holders and may ask
// the screen for a new drawing surface. Those holders live in subsystems above this one, so the player's
// start-up installs QualitySettingsServices (texture settings, global mip limit, screen manager) before
// the settings are loaded and removes them at teardown; a part that is not installed (there is no
// level-of-detail manager yet) is skipped.
//
// Threading: main thread only, no lock.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"

// One quality level; a plain value. Default-constructed it is the "Fastest" level.
struct QualitySetting
{
    QualitySetting();

    std::string name;
    int pixelLightCount;
    int shadows;
    int shadowResolution;
    int shadowProjection;
    int shadowCascades;
    float shadowDistance;
    int blendWeights;
    int textureQuality;
    int anisotropicTextures;
    int antiAliasing;
    bool softParticles;
    bool softVegetation;
    int vSyncCount;
    float lodBias;
    int maximumLODLevel;
    int particleRaycastBudget;

    // Brings every field into its valid range; softParticles, softVegetation, the raycast budget and the
    // name are left as they are.
    void CheckConsistency();

    static const char* GetTypeString() { return "QualitySetting"; }
    // Type version 2; instantiated for the engine's transfers in QualitySettings.cpp.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// What the screen manager reports for a rebuild of the drawing surface. Requested sizes are -1 when
// none was requested.
struct QualityScreenState
{
    int width;
    int height;
    int requestedWidth;
    int requestedHeight;
    bool fullScreen;
    int refreshRate;
};

// The global holders a level is applied to. Every member may be null (not installed yet).
struct QualitySettingsServices
{
    // TextureSettings::SetAnisotropicMode (mode, force).
    void (*setAnisotropicMode)(int mode, bool force);
    // Texture::SetGlobalMipLimit (limit, reload).
    void (*setGlobalMipLimit)(int limit, bool reload);
    // The LODGroupManager's settings; each answers false, writing nothing, while no manager exists.
    bool (*setLODBias)(float bias);
    bool (*setMaximumLODLevel)(int level);
    // The screen manager's state; false while there is no screen manager.
    bool (*getScreenState)(QualityScreenState& state);
    // A resolution request: the platform rebuilds the drawing surface.
    void (*requestResolution)(int width, int height, bool fullScreen, int refreshRate);
};

// Copies the table; null removes every service. The functions must stay callable while installed.
void SetQualitySettingsServices(const QualitySettingsServices* services);
const QualitySettingsServices& GetQualitySettingsServices();

class QualitySettings : public GlobalGameManager
{
public:
    // No levels, current index 0, stripped maximum LOD level 0.
    explicit QualitySettings(MemoryLabel label);

    int GetClassID() const override;
    // The six default levels, current level 3 ("Good").
    void Reset() override;
    // An empty list gets one level (a copy of "Good"); every level is brought into range; the current
    // index is clamped into the list.
    void CheckConsistency() override;
    // Runs the consistency check (loaded data may have skipped it, and the list must not be empty), lets
    // the "HalvoGraphicsQuality" preference choose the level, clamped into the list, then applies it.
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Pushes the current level into the global holders. With applyScreen, a level whose anti-aliasing or
    // vertical sync differs from level `previous` (or a previous index outside the list) asks the screen
    // for its resolution again so the drawing surface is rebuilt.
    void ApplyCurrentLevel(int previous, bool applyScreen);

    // The level in use; valid until the list changes. Never indexes an empty list.
    const QualitySetting& GetCurrent();
    const std::vector<QualitySetting>& GetQualitySettingsList() const { return m_QualitySettings; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

    // "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic".
    static std::vector<QualitySetting> MakeDefaultLevels();

    // Type version 5: m_CurrentQuality, m_QualitySettings, m_StrippedMaximumLODLevel.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_QualitySettings; }
    static const char* GetClassStringStatic() { return "QualitySettings"; }

private:
    // Keeps at least one level and the current index inside the list.
    void EnsureCurrentLevel();

    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel;
    int m_CurrentQuality;
};

// shadowDistance of the current level; 0 without quality settings.
float GetShadowDistance();

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_QualitySettings();
// The class callbacks: registration through RegisterClass_QualitySettings, and two that do nothing.
void RegisterClassCallbacks_QualitySettings();
