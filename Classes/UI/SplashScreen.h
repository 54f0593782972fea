#pragma once
// The splash screen: the application's launch image ("Default" images of the bundle, chosen by device,
// orientation, screen height and scale) shown from the window's creation until the first level is loaded,
// with an optional activity indicator in its centre. The views are records, as the rest of the Linux
// shell's; the image is read with libpng. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

struct SplashScreenView
{
    // The orientation the current image was chosen for; 0 before the first.
    int splashImageOrient = 0;
    // The launch image's path and pixels (RGBA, top row first); empty when none was found or it does not
    // decode: the view then shows nothing.
    std::string imagePath;
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<uint8_t> imagePixels;
    // Bounds in points and the rotation (radians) of the view.
    float boundsX = 0.0f;
    float boundsY = 0.0f;
    float boundsWidth = 0.0f;
    float boundsHeight = 0.0f;
    float rotation = 0.0f;
    bool hasImage() const { return !imagePixels.empty(); }
};

struct ActivityIndicatorView
{
    int style = 0;
    bool animating = false;
    // The parent view it was added to, and its centre there.
    const SplashScreenView* parent = nullptr;
    float centerX = 0.0f;
    float centerY = 0.0f;
};

// "Default" + orientation part + scale part: "-Portrait" / "-Landscape" on a pad (by the profile's
// supported orientations), "-568h" on a phone 568 points high, then "@2x" when the scale is above 1.
std::string GetLaunchImageName(int orientation);
// The profile's initial interface orientation when it is 1 to 4, else the controller's when it is 1 to 4,
// else 1.
int InitialSplashOrientation(int controllerOrientation);

// Makes the splash view over the main screen and its controller, chooses the orientation and loads the
// image. Nothing when one exists.
void CreateSplashScreen();
// Removes the view and its image and forgets the controller. Nothing without one.
void DestroySplashScreen();
// The single view; null when none.
SplashScreenView* GetSplashScreen();
// The splash orientation (engine value); 0 until chosen.
int GetSplashOrientation();
// Chooses and loads the image for the orientation (the pad's rule of supported orientations applies).
void UpdateSplashOrientation(SplashScreenView& view, int orientation);
// The controller's turn: the new orientation is kept and, on a pad, the image follows it.
void SplashControllerWillRotate(int interfaceOrientation);
// On a phone the view goes back to the screen's bounds without rotation.
void SplashControllerDidRotate();

// With the player setting iosShowActivityIndicatorOnLoading as the style; a negative style shows none.
void ShowActivityIndicator(const SplashScreenView* parent);
void ShowActivityIndicatorWithStyle(const SplashScreenView* parent, int style);
void HideActivityIndicator();
// The single indicator; null when none.
ActivityIndicatorView* GetActivityIndicator();
// Centres the indicator in its parent's bounds.
void LayoutActivityIndicator();
