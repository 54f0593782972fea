#pragma once
// The motion and location sensors besides the accelerometer: the per-frame motion state (zero vectors and
// the identity attitude unless a motion manager was started, which only the gyroscope switch does), the
// location and heading callbacks, and the rule that re-expresses every device vector in the current screen
// orientation. The motion manager stands for the system's: it exists when the device profile has a
// gyroscope, and its readings are what the samples below last put there.
//
// The current orientation (1 portrait, 2 upside down, 3 landscape left, 4 landscape right) is asked of the
// installed query at each use; without one it is portrait.
//
// Threading: main thread only.

#include "core-math/Quaternion.h"
#include "core-math/Vector3.h"

typedef int (*ScreenOrientationQuery)();
// Null restores portrait.
void SetScreenOrientationQuery(ScreenOrientationQuery query);
int GetInputScreenOrientation();

// (x, y, z) as the current orientation sees it: 2 (-x, -y, z), 3 (-y, x, z), 4 (y, -x, z), else unchanged.
Vector3f CompensateForOrientation(const Vector3f& device);

// The motion sample store, written every frame by UpdateMotionState.
struct MotionState
{
    Vector3f rotationRate;
    Vector3f rotationRateUnbiased;
    Vector3f gravity;
    Vector3f userAcceleration;
    Quaternionf attitude;
};
const MotionState& GetMotionState();
void SetMotionRotationRate(const Vector3f& value);
void SetMotionRotationRateUnbiased(const Vector3f& value);
void SetMotionGravity(const Vector3f& value);
void SetMotionUserAcceleration(const Vector3f& value);
void SetMotionAttitude(const Quaternionf& value);

// The start-up switch that starts the gyroscope: off in this build, so the player never starts it.
void SetGyroscopeEnabled(bool enabled);
bool IsGyroscopeEnabled();
// Once: makes the motion manager (updates every 1/30 s) when the device profile has a gyroscope, else marks
// the gyroscope unavailable for good.
void StartGyroscope();
bool IsGyroscopeUnavailable();
bool HasMotionManager();
float GetMotionUpdateInterval();
// The motion manager's latest readings in the device's axes; nothing reaches the state without a manager.
void PlatformGyroSample(const Vector3f& rotationRate);
void PlatformDeviceMotionSample(const Vector3f& rotationRate, const Vector3f& gravity,
                                const Vector3f& userAcceleration, const Quaternionf& attitude);
// Tests: no manager, no readings, the gyroscope available again.
void ResetMotionManager();
// Every frame: the manager's readings re-expressed in the screen orientation, or rest without one.
void UpdateMotionState();

// The attitude for orientations 2 to 4: attitude (left) times the orientation's quaternion (right).
Quaternionf CompensateAttitudeForOrientation(const Quaternionf& attitude, int orientation);

enum LocationStatus
{
    kLocationStopped = 0,
    kLocationRunning = 2,
    kLocationFailed = 3,
};

struct LastLocation
{
    double latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
    float timestamp;
};

struct LastHeading
{
    float magneticHeading;
    float trueHeading;
    Vector3f raw;
    double timestamp;
};

// The location delegate's callbacks; nothing here starts a location manager, so only tests call them.
void LocationDidUpdate(bool hasLocation, double latitude, double longitude, double altitude,
                       double horizontalAccuracy, double verticalAccuracy, double timestamp);
void LocationDidUpdateHeading(double magneticHeading, double trueHeading, double x, double y, double z,
                              double timestamp);
void LocationDidFail();
bool LocationShouldDisplayHeadingCalibration();

int GetLocationStatus();
int GetHeadingStatus();
const LastLocation& GetLastLocation();
const LastHeading& GetLastHeading();
// The heading in the current orientation: fmod(h + 360 + offset, 360) with offset -90 (4), -270 (3),
// -180 (2), else 0.
float CompensateHeadingForOrientation(float heading, int orientation);
