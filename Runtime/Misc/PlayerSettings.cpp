/*
 * Stores the player options and serializes them through a single field list. Transfer visits each
 * persistent field, and the four overrides run it with a writer, a reader, a pointer remapper or a
 * type-tree builder, so all of them agree on order and names. PostLoad then sets the engine's
 * colour space from GetActiveColorSpace, which combines the stored value with the sRGB query kept
 * in a file-wide pointer. That query has to be installed before the first PostLoad if linear is to
 * be chosen there.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/ColorSpace.h"

namespace
{
const char* const kPlayerSettingsFile = "Runtime/Misc/PlayerSettings";

// Shared by all PlayerSettings objects and asked again on each GetActiveColorSpace call, so a
// replacement takes effect at the next call.
SRGBSupportFunction gSRGBSupport = nullptr;

// Only the type-tree visitor records versions.
template <class TransferFunction> inline void SetTypeVersion(TransferFunction&, int) {}
// Overload resolution prefers this plain function to the template for a TypeTreeTransfer; other
// visitors get the empty template, so Transfer can make the call unconditionally.
inline void SetTypeVersion(TypeTreeTransfer& transfer, int version)
{
    transfer.SetVersion(version);
}

// Both ends are included and low must not exceed high: within 0 to 2, 7 gives 2 and -1 gives 0.
int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}
} // namespace

void SetSRGBSupportFunction(SRGBSupportFunction function)
{
    gSRGBSupport = function;
}

SRGBSupportFunction GetSRGBSupportFunction()
{
    return gSRGBSupport;
}

// Members not listed, such as the strings, the cursor pointer and the Wii rectangle, rely on their
// own default constructors; AspectRatios starts with every ratio enabled.
PlayerSettings::PlayerSettings(MemoryLabel label)
    : GlobalGameManager(label), AndroidProfiler(false), defaultScreenOrientation(0), targetDevice(2),
      targetGlesGraphics(1), targetResolution(0), accelerometerFrequency(60), cursorHotspot(0.0f, 0.0f),
      defaultScreenWidth(1024), defaultScreenHeight(768), defaultScreenWidthWeb(960),
      defaultScreenHeightWeb(600), m_RenderingPath(1), m_ActiveColorSpace(0), m_MTRendering(true),
      m_UseDX11(false), iosShowActivityIndicatorOnLoading(-1), androidShowActivityIndicatorOnLoading(-1),
      displayResolutionDialog(1), allowedAutorotateToPortrait(true),
      allowedAutorotateToPortraitUpsideDown(true), allowedAutorotateToLandscapeRight(true),
      allowedAutorotateToLandscapeLeft(true), useOSAutorotation(true), use32BitDisplayBuffer(true),
      use24BitDepthBuffer(false), defaultIsFullScreen(false), runInBackground(false),
      captureSingleScreen(false), overrideIPodMusic(false), usePlayerLog(true), stripPhysics(false),
      resizableWindow(false), xboxSkinOnGPU(true), xboxEnableAvatar(false), xboxEnableKinect(false),
      xboxEnableKinectAutoTracking(false), xboxEnableFitness(false), macFullscreenMode(2), xboxSpeechDB(0),
      wiiHio2Usage(-1), wiiLoadingScreenRectPlacement(0), wiiLoadingScreenBackground(1.0f, 1.0f, 1.0f, 1.0f),
      wiiLoadingScreenPeriod(1000)
{
}

int PlayerSettings::GetClassID() const
{
    return CLASS_PlayerSettings;
}

// The order of these calls is the binary layout, so moving, adding or removing one changes what
// existing data means to the reader. The quoted names are part of the format as well, and
// InitializeClass refers to two of them.
template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    SetTypeVersion(transfer, 2);
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    // The Align calls follow runs of bools and belong to the layout too: writer and reader stay in
    // step because both pass through the same ones.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    // Transferred before the mapping below, so that a value just read is the one renumbered: 2
    // becomes 0, 1 becomes 6, and others stay. Neither result is mapped again, so further visits
    // change nothing.
    transfer.Transfer(targetResolution, "targetResolution");
    // Older resolution codes, renumbered.
    if (targetResolution == 2)
        targetResolution = 0;
    else if (targetResolution == 1)
        targetResolution = 6;
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    // The one object pointer in this list, and so the field that TransferRemapPPtrs is concerned
    // with here.
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(use24BitDepthBuffer, "use24BitDepthBuffer");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // The transfer name differs from the member name; changing it to match would alter the format.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(stripPhysics, "stripPhysics");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(xboxSkinOnGPU, "xboxSkinOnGPU");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(wiiHio2Usage, "wiiHio2Usage");
    transfer.Transfer(wiiLoadingScreenRectPlacement, "wiiLoadingScreenRectPlacement");
    transfer.Transfer(wiiLoadingScreenBackground, "wiiLoadingScreenBackground");
    transfer.Transfer(wiiLoadingScreenPeriod, "wiiLoadingScreenPeriod");
    transfer.Transfer(wiiLoadingScreenFileName, "wiiLoadingScreenFileName");
    transfer.Transfer(wiiLoadingScreenRect, "wiiLoadingScreenRect");
    // A nested structure: its own Transfer adds five bools under names such as "4:3", and the
    // Align after it closes that run.
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Align();
}

// The body of Transfer is visible only in this file, so these overrides are what instantiate it. A
// new kind of visitor needs its own override here.
void PlayerSettings::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void PlayerSettings::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void PlayerSettings::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void PlayerSettings::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

// Brings out-of-range values to the nearest limit: a rendering path of 5 becomes 2 and a colour
// space of -1 becomes 0.
void PlayerSettings::CheckConsistency()
{
    m_RenderingPath = Clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = Clamp(m_ActiveColorSpace, 0, 1);
}

// The leading :: picks the engine-wide colour space; the unqualified GetActiveColorSpace is this
// class's own method. With no sRGB query installed yet, the method answers gamma, and later loads
// do not revise that choice.
void PlayerSettings::PostLoad(int mode)
{
    GlobalGameManager::PostLoad(mode);
    // Later loads keep the colour space the engine started with.
    if (::GetActiveColorSpace() == kUninitializedColorSpace)
        SetActiveColorSpace(GetActiveColorSpace());
}

bool PlayerSettings::AutorotationAllowed(int orientation) const
{
    // The case numbers follow the declaration order of the flags, with right at 2 and left at 3.
    // useOSAutorotation is not consulted.
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        LogMessage("orientation out of range", 0, kPlayerSettingsFile, __LINE__, kLogModeError,
                   GetInstanceID());
        return false;
    }
}

// Both conditions must hold for linear: a stored 1 without sRGB support gives gamma, and so does a
// stored 0 with it. The stored value itself is not changed.
int PlayerSettings::GetActiveColorSpace() const
{
    // The null test comes first, so a removed query is never called.
    const bool sRGB = gSRGBSupport != nullptr && gSRGBSupport();
    // Unchecked data may hold any value; only 1 means linear.
    return sRGB && m_ActiveColorSpace == kLinearColorSpace ? kLinearColorSpace : kGammaColorSpace;
}

void PlayerSettings::InitializeClass()
{
    // The last argument must equal the name Transfer uses for the field, so renaming the field
    // there means changing it here too.
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

// The base class has to be on record before a class that names it as its parent. The lookup keeps
// the base from being registered a second time when another class already brought it in.
void RegisterClass_PlayerSettings()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    // Hands over the class ID, the parent's ID, the name, the object size and the factory function
    // that creates instances.
    Object::RegisterClass(CLASS_PlayerSettings, CLASS_GlobalGameManager, "PlayerSettings",
                          static_cast<int>(sizeof(PlayerSettings)), &ProduceObject<PlayerSettings>, false);
}
