// The player settings' cursor: applied after loading, over the textures and the cursor, so it builds with
// the graphics while the settings themselves sit below them.
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/DefaultCursor.h"
#include "Runtime/Misc/PlayerSettings.h"

void PlayerSettings::ApplyCursor()
{
    PlayerSettings* settings =
        DynamicObjectCast<PlayerSettings>(GetManagerFromTable(ManagerTable::kPlayerSettings));
    if (settings == nullptr)
        return;
    // Loads the texture when it is not in memory; a reference to anything but a 2D texture is none.
    Texture2D* texture = settings->defaultCursor.Get();
    SetDefaultCursor(texture, settings->cursorHotspot.x, settings->cursorHotspot.y);
}

void RegisterClassCallbacks_PlayerSettings()
{
    Object::RegisterClassCallbacks(CLASS_PlayerSettings, &RegisterClass_PlayerSettings,
                                   &PlayerSettings::InitializeClass, &PlayerSettings::ApplyCursor, nullptr);
}
