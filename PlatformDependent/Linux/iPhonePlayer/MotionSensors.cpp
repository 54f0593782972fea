/*
 * Keeps the latest motion, location and heading readings and turns them from the device's axes to
 * the screen's. Motion samples wait untouched in s_Manager until UpdateMotionState rotates them
 * into s_Motion, so they follow the orientation at the time of the update. Headings are turned as
 * they arrive and keep the orientation of that moment. StartGyroscope must have made the manager
 * before samples count; until then each update stores rest.
 */
#include "PlatformDependent/Linux/iPhonePlayer/MotionSensors.h"

#include <cmath>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"

namespace
{
ScreenOrientationQuery s_OrientationQuery = nullptr;
MotionState s_Motion;
// Remembers that the device profile has no gyroscope, so StartGyroscope stops asking until
// ResetMotionManager clears it.
bool s_GyroUnavailable = false;
bool s_GyroscopeEnabled = false;

// The motion manager and what it last read.
struct MotionManagerRecord
{
    bool exists = false;
    float updateInterval = 0.0f;
    bool hasGyroData = false;
    Vector3f gyroRotationRate;
    bool hasDeviceMotion = false;
    Vector3f rotationRate;
    Vector3f gravity;
    Vector3f userAcceleration;
    Quaternionf attitude = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
};
MotionManagerRecord s_Manager;

int s_LocationStatus = kLocationStopped;
int s_HeadingStatus = kLocationStopped;
LastLocation s_LastLocation = {};
LastHeading s_LastHeading = {};
} // namespace

void SetScreenOrientationQuery(ScreenOrientationQuery query)
{
    s_OrientationQuery = query;
}

// Portrait (1) is assumed without a query. The query's answer is not range-checked: the
// compensation functions leave values other than 2, 3 and 4 unturned.
int GetInputScreenOrientation()
{
    return s_OrientationQuery != nullptr ? s_OrientationQuery() : 1;
}

// Turns a vector about the z axis, which points out of the screen and so keeps its value. The
// device's (1, 0, 0) becomes (-1, 0, 0) in orientation 2, (0, 1, 0) in 3 and (0, -1, 0) in 4.
Vector3f CompensateForOrientation(const Vector3f& v)
{
    switch (GetInputScreenOrientation())
    {
    case 2:
        return Vector3f(-v.x, -v.y, v.z);
    case 3:
        return Vector3f(-v.y, v.x, v.z);
    case 4:
        return Vector3f(v.y, -v.x, v.z);
    default:
        return v;
    }
}

const MotionState& GetMotionState()
{
    return s_Motion;
}

void SetMotionRotationRate(const Vector3f& value)
{
    s_Motion.rotationRate = value;
}

void SetMotionRotationRateUnbiased(const Vector3f& value)
{
    s_Motion.rotationRateUnbiased = value;
}

void SetMotionGravity(const Vector3f& value)
{
    s_Motion.gravity = value;
}

void SetMotionUserAcceleration(const Vector3f& value)
{
    s_Motion.userAcceleration = value;
}

void SetMotionAttitude(const Quaternionf& value)
{
    s_Motion.attitude = value;
}

void SetGyroscopeEnabled(bool enabled)
{
    s_GyroscopeEnabled = enabled;
}

bool IsGyroscopeEnabled()
{
    return s_GyroscopeEnabled;
}

// Makes the manager at most once; repeated calls change nothing, whether the first one succeeded
// or found no gyroscope.
void StartGyroscope()
{
    if (s_Manager.exists || s_GyroUnavailable)
        return;
    if (!GetDeviceProfile().gyroscope)
    {
        // Made, found without a gyroscope, stopped and dropped.
        s_GyroUnavailable = true;
        return;
    }
    s_Manager.exists = true;
    s_Manager.updateInterval = 1.0f / 30.0f;
}

bool HasMotionManager()
{
    return s_Manager.exists;
}

float GetMotionUpdateInterval()
{
    return s_Manager.updateInterval;
}

// Stored even while no manager exists, but UpdateMotionState does not read it until one does.
void PlatformGyroSample(const Vector3f& rotationRate)
{
    s_Manager.hasGyroData = true;
    s_Manager.gyroRotationRate = rotationRate;
}

void PlatformDeviceMotionSample(const Vector3f& rotationRate, const Vector3f& gravity,
                                const Vector3f& userAcceleration, const Quaternionf& attitude)
{
    s_Manager.hasDeviceMotion = true;
    s_Manager.rotationRate = rotationRate;
    s_Manager.gravity = gravity;
    s_Manager.userAcceleration = userAcceleration;
    s_Manager.attitude = attitude;
}

// Drops the samples with the manager and lets StartGyroscope look at the profile again. The
// published state keeps its old values until the next UpdateMotionState.
void ResetMotionManager()
{
    s_Manager = MotionManagerRecord();
    s_GyroUnavailable = false;
}

bool IsGyroscopeUnavailable()
{
    return s_GyroUnavailable;
}

// Publishes the latest samples in screen axes. The plain rotation rate comes from the gyroscope
// samples, while the unbiased rate, gravity, user acceleration and attitude come from the device
// motion samples; either kind may be absent.
void UpdateMotionState()
{
    if (!s_Manager.exists)
    {
        // Without a motion manager every frame stores rest.
        SetMotionRotationRate(Vector3f());
        SetMotionRotationRateUnbiased(Vector3f());
        SetMotionGravity(Vector3f());
        SetMotionUserAcceleration(Vector3f());
        SetMotionAttitude(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        return;
    }
    const Vector3f rate = s_Manager.hasGyroData ? s_Manager.gyroRotationRate : Vector3f();
    Vector3f unbiased;
    Vector3f gravity;
    Vector3f user;
    // The attitude used until device motion arrives. It is still turned below, so in orientation 2
    // the published value is (0, 0, 1, 0) and not the identity.
    Quaternionf attitude(0.0f, 0.0f, 0.0f, 1.0f);
    if (s_Manager.hasDeviceMotion)
    {
        unbiased = s_Manager.rotationRate;
        gravity = s_Manager.gravity;
        user = s_Manager.userAcceleration;
        attitude = s_Manager.attitude;
    }
    SetMotionRotationRate(CompensateForOrientation(rate));
    SetMotionRotationRateUnbiased(CompensateForOrientation(unbiased));
    SetMotionUserAcceleration(CompensateForOrientation(user));
    SetMotionGravity(CompensateForOrientation(gravity));
    SetMotionAttitude(CompensateAttitudeForOrientation(attitude, GetInputScreenOrientation()));
}

// Multiplies the attitude by a turn about z. The turn stands on the right, so it acts in the
// device's own axes before the attitude does; swapping the factors would turn about the reference
// frame's z axis instead.
Quaternionf CompensateAttitudeForOrientation(const Quaternionf& a, int orientation)
{
    Quaternionf q;
    switch (orientation)
    {
    case 2:
        q = Quaternionf(0.0f, 0.0f, 1.0f, 0.0f);
        break;
    case 3:
        // A quaternion and its negative are the same rotation, so this is a quarter turn of -90
        // degrees, opposite to the +90 that CompensateForOrientation gives vectors in this case.
        // Orientation 4 has the signs the other way round.
        q = Quaternionf(0.0f, 0.0f, 0.70710677f, -0.70710677f);
        break;
    case 4:
        q = Quaternionf(0.0f, 0.0f, -0.70710677f, -0.70710677f);
        break;
    default:
        return a;
    }
    // The product a * q written out, with components in the order x, y, z, w. The identity in
    // orientation 3 gives q itself, (0, 0, 0.7071, -0.7071).
    return Quaternionf(
        a.w * q.x + a.x * q.w + a.y * q.z - a.z * q.y, a.w * q.y - a.x * q.z + a.y * q.w + a.z * q.x,
        a.w * q.z + a.x * q.y - a.y * q.x + a.z * q.w, a.w * q.w - a.x * q.x - a.y * q.y - a.z * q.z);
}

// An update without a location still counts as running: it zeroes the latitude and longitude but
// stores the accuracies, altitude and timestamp it was given.
void LocationDidUpdate(bool hasLocation, double latitude, double longitude, double altitude,
                       double horizontalAccuracy, double verticalAccuracy, double timestamp)
{
    s_LocationStatus = kLocationRunning;
    s_LastLocation.latitude = hasLocation ? latitude : 0.0;
    s_LastLocation.longitude = hasLocation ? static_cast<float>(longitude) : 0.0f;
    s_LastLocation.altitude = static_cast<float>(altitude);
    s_LastLocation.horizontalAccuracy = static_cast<float>(horizontalAccuracy);
    s_LastLocation.verticalAccuracy = static_cast<float>(verticalAccuracy);
    s_LastLocation.timestamp = static_cast<float>(timestamp);
}

float CompensateHeadingForOrientation(float heading, int orientation)
{
    float offset = 0.0f;
    if (orientation == 4)
        offset = -90.0f;
    else if (orientation == 3)
        offset = -270.0f;
    else if (orientation == 2)
        offset = -180.0f;
    // Adding 360 first keeps the sum positive for headings from 0 up, as fmod keeps the sign of
    // its input. A heading of 45 in orientation 4 gives 315, and 300 in orientation 3 gives 390,
    // which wraps to 30.
    return std::fmod(heading + 360.0f + offset, 360.0f);
}

void LocationDidUpdateHeading(double magneticHeading, double trueHeading, double x, double y, double z,
                              double timestamp)
{
    s_HeadingStatus = kLocationRunning;
    // Only x and y depend on how the screen is turned; z is stored as it came.
    const Vector3f raw =
        CompensateForOrientation(Vector3f(static_cast<float>(x), static_cast<float>(y), 0.0f));
    s_LastHeading.raw = Vector3f(raw.x, raw.y, static_cast<float>(z));
    const int orientation = GetInputScreenOrientation();
    s_LastHeading.magneticHeading =
        CompensateHeadingForOrientation(static_cast<float>(magneticHeading), orientation);
    s_LastHeading.trueHeading = CompensateHeadingForOrientation(static_cast<float>(trueHeading), orientation);
    s_LastHeading.timestamp = timestamp;
}

// One failure marks both services, while the last readings stay. A later location or heading
// update sets its own status back to running.
void LocationDidFail()
{
    s_LocationStatus = kLocationFailed;
    s_HeadingStatus = kLocationFailed;
}

bool LocationShouldDisplayHeadingCalibration()
{
    return false;
}

int GetLocationStatus()
{
    return s_LocationStatus;
}

int GetHeadingStatus()
{
    return s_HeadingStatus;
}

const LastLocation& GetLastLocation()
{
    return s_LastLocation;
}

const LastHeading& GetLastHeading()
{
    return s_LastHeading;
}
