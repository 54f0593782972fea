#pragma once
// The script side of the social-platform bridge: makes the bridge call the managed GameCenterPlatform by
// name (attaching completion threads), build its records and images, and delivers the social-callback
// queue's entries. Main thread, runtime started; installed with the internal calls.
void InstallGameCenterScripting();
