#include "PlatformDependent/Linux/iPhonePlayer/MotionSensors.h"

#include <cmath>

namespace
{
ScreenOrientationQuery s_OrientationQuery = nullptr;
MotionState s_Motion;
bool s_GyroUnavailable = false;

int s_LocationStatus = kLocationStopped;
int s_HeadingStatus = kLocationStopped;
LastLocation s_LastLocation = {};
LastHeading s_LastHeading = {};
} // namespace

void SetScreenOrientationQuery(ScreenOrientationQuery query)
{
    s_OrientationQuery = query;
}

int GetInputScreenOrientation()
{
    return s_OrientationQuery != nullptr ? s_OrientationQuery() : 1;
}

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

void StartGyroscope()
{
    // No motion framework exists on this platform: the manager's class is never found.
    s_GyroUnavailable = true;
}

bool IsGyroscopeUnavailable()
{
    return s_GyroUnavailable;
}

void UpdateMotionState()
{
    // Without a motion manager every frame stores rest.
    SetMotionRotationRate(Vector3f());
    SetMotionRotationRateUnbiased(Vector3f());
    SetMotionGravity(Vector3f());
    SetMotionUserAcceleration(Vector3f());
    SetMotionAttitude(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
}

Quaternionf CompensateAttitudeForOrientation(const Quaternionf& a, int orientation)
{
    Quaternionf q;
    switch (orientation)
    {
    case 2:
        q = Quaternionf(0.0f, 0.0f, 1.0f, 0.0f);
        break;
    case 3:
        q = Quaternionf(0.0f, 0.0f, 0.70710677f, -0.70710677f);
        break;
    case 4:
        q = Quaternionf(0.0f, 0.0f, -0.70710677f, -0.70710677f);
        break;
    default:
        return a;
    }
    return Quaternionf(
        a.w * q.x + a.x * q.w + a.y * q.z - a.z * q.y, a.w * q.y - a.x * q.z + a.y * q.w + a.z * q.x,
        a.w * q.z + a.x * q.y - a.y * q.x + a.z * q.w, a.w * q.w - a.x * q.x - a.y * q.y - a.z * q.z);
}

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
    return std::fmod(heading + 360.0f + offset, 360.0f);
}

void LocationDidUpdateHeading(double magneticHeading, double trueHeading, double x, double y, double z,
                              double timestamp)
{
    s_HeadingStatus = kLocationRunning;
    const Vector3f raw =
        CompensateForOrientation(Vector3f(static_cast<float>(x), static_cast<float>(y), 0.0f));
    s_LastHeading.raw = Vector3f(raw.x, raw.y, static_cast<float>(z));
    const int orientation = GetInputScreenOrientation();
    s_LastHeading.magneticHeading =
        CompensateHeadingForOrientation(static_cast<float>(magneticHeading), orientation);
    s_LastHeading.trueHeading = CompensateHeadingForOrientation(static_cast<float>(trueHeading), orientation);
    s_LastHeading.timestamp = timestamp;
}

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
