#pragma once
// The device's physical orientation as the system reports it (engine values 1 to 4; what the profile's
// initial orientation says until the device turns), and whether the system is generating orientation
// notifications. Main thread only.

int GetDeviceOrientation();
// The device turned; any value outside 1 to 4 (face up, face down, unknown) keeps the last one.
void SetDeviceOrientation(int orientation);

bool IsGeneratingDeviceOrientationNotifications();
void BeginGeneratingDeviceOrientationNotifications();
void EndGeneratingDeviceOrientationNotifications();

// Tests: back to the profile's orientation, notifications off.
void ResetDeviceOrientation();
