#pragma once
// The build's presentation and platform options (manager-table slot 0, GetPlayerSettings from
// ManagerTable.h): product and company name, orientations, target device, graphics API and resolution,
// display buffer formats, colour space, rendering path and the default cursor. Loaded from the global
// settings before the graphics device exists; the platform layer reads its fields while it sets up the
// screen and the device. Fields of other platforms are stored and transferred only.
//
// The graphics device lives above this subsystem: it installs its sRGB query at start-up
// (SetSRGBSupportFunction); until then sRGB counts as unsupported.
//
// Threading: main thread only, no lock.

#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "core-math/Color.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"

// The aspect ratios a standalone build offers; stored only.
struct AspectRatios
{
    AspectRatios() : aspect4by3(true), aspect5by4(true), aspect16by10(true), aspect16by9(true), others(true)
    {
    }

    bool aspect4by3;
    bool aspect5by4;
    bool aspect16by10;
    bool aspect16by9;
    bool others;

    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(aspect4by3, "4:3");
        transfer.Transfer(aspect5by4, "5:4");
        transfer.Transfer(aspect16by10, "16:10");
        transfer.Transfer(aspect16by9, "16:9");
        transfer.Transfer(others, "Others");
    }
};

// Whether the graphics device can render in sRGB.
typedef bool (*SRGBSupportFunction)();
// Null removes the query.
void SetSRGBSupportFunction(SRGBSupportFunction function);
SRGBSupportFunction GetSRGBSupportFunction();

class Texture2D;

class PlayerSettings : public GlobalGameManager
{
public:
    enum
    {
        kOrientationCount = 4,
    };

    // Persistent defaults of a newly created object.
    explicit PlayerSettings(MemoryLabel label);

    int GetClassID() const override;
    // Chooses the engine's active colour space once, when nothing chose it yet.
    void PostLoad(int mode) override;
    // Clamps m_RenderingPath into [0, 2] and m_ActiveColorSpace into [0, 1].
    void CheckConsistency() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The autorotation flag of orientation 0 to 3; any other value logs "orientation out of range" and
    // answers false.
    bool AutorotationAllowed(int orientation) const;
    // m_ActiveColorSpace when the graphics device renders sRGB, else 0 (gamma).
    int GetActiveColorSpace() const;

    // Post-initialize callback: hands the resolved default cursor texture and the hotspot to the cursor
    // (SetDefaultCursor) when slot 0 holds the player settings; no texture leaves the cursor as it is.
    static void ApplyCursor();
    // Initialize callback: the two renamed field names of the web screen size.
    static void InitializeClass();

    int GetDefaultScreenOrientation() const { return defaultScreenOrientation; }
    int GetTargetDevice() const { return targetDevice; }
    // 1: OpenGL ES 2.0 is the target, 0: OpenGL ES 1.1.
    int GetTargetGlesGraphics() const { return targetGlesGraphics; }
    void SetTargetGlesGraphics(int version) { targetGlesGraphics = version; }
    int GetTargetResolution() const { return targetResolution; }
    int GetAccelerometerFrequency() const { return accelerometerFrequency; }
    const std::string& GetCompanyName() const { return companyName; }
    const std::string& GetProductName() const { return productName; }
    InstanceID GetDefaultCursorID() const { return defaultCursor.GetInstanceID(); }
    void SetDefaultCursorID(InstanceID id) { defaultCursor.SetInstanceID(id); }
    const Vector2f& GetCursorHotspot() const { return cursorHotspot; }
    void SetCursorHotspot(const Vector2f& hotspot) { cursorHotspot = hotspot; }
    int GetDefaultScreenWidth() const { return defaultScreenWidth; }
    int GetDefaultScreenHeight() const { return defaultScreenHeight; }
    int GetDefaultScreenWidthWeb() const { return defaultScreenWidthWeb; }
    int GetDefaultScreenHeightWeb() const { return defaultScreenHeightWeb; }
    int GetRenderingPath() const { return m_RenderingPath; }
    // The stored colour space, whatever the device supports.
    int GetDesiredColorSpace() const { return m_ActiveColorSpace; }
    int GetIOSShowActivityIndicatorOnLoading() const { return iosShowActivityIndicatorOnLoading; }
    bool GetUseOSAutorotation() const { return useOSAutorotation; }
    bool GetUse32BitDisplayBuffer() const { return use32BitDisplayBuffer; }
    void SetUse32BitDisplayBuffer(bool use) { use32BitDisplayBuffer = use; }
    bool GetRunInBackground() const { return runInBackground; }
    void SetRunInBackground(bool run) { runInBackground = run; }
    bool GetOverrideIPodMusic() const { return overrideIPodMusic; }
    const std::string& GetAbsoluteURL() const { return absoluteURL; }
    void SetAbsoluteURL(const std::string& url) { absoluteURL = url; }
    const std::string& GetSrcValue() const { return srcValue; }
    void SetSrcValue(const std::string& value) { srcValue = value; }

    // Type version 2; fields in file order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_PlayerSettings; }
    static const char* GetClassStringStatic() { return "PlayerSettings"; }

private:
    bool AndroidProfiler;
    int defaultScreenOrientation;
    int targetDevice;
    int targetGlesGraphics;
    int targetResolution;
    int accelerometerFrequency;
    std::string companyName;
    std::string productName;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot;
    int defaultScreenWidth;
    int defaultScreenHeight;
    int defaultScreenWidthWeb;
    int defaultScreenHeightWeb;
    int m_RenderingPath;
    int m_ActiveColorSpace;
    bool m_MTRendering;
    bool m_UseDX11;
    int iosShowActivityIndicatorOnLoading;
    int androidShowActivityIndicatorOnLoading;
    int displayResolutionDialog;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool use24BitDepthBuffer;
    bool defaultIsFullScreen;
    bool runInBackground;
    bool captureSingleScreen;
    bool overrideIPodMusic;
    bool usePlayerLog;
    bool stripPhysics;
    bool resizableWindow;
    bool xboxSkinOnGPU;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    int macFullscreenMode;
    uint32_t xboxSpeechDB;
    int wiiHio2Usage;
    int wiiLoadingScreenRectPlacement;
    ColorRGBAf wiiLoadingScreenBackground;
    int wiiLoadingScreenPeriod;
    std::string wiiLoadingScreenFileName;
    Rectf wiiLoadingScreenRect;
    AspectRatios m_SupportedAspectRatios;

    // Not persistent.
    std::string absoluteURL;
    std::string srcValue;
    std::string m_UnusedString;
};

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_PlayerSettings();
// The class callbacks: registration, InitializeClass and ApplyCursor.
void RegisterClassCallbacks_PlayerSettings();
