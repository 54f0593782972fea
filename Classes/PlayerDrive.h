#pragma once
// The player's scene drive (--drive ASSEMBLY:CLASS): a behaviour class of an assembly outside the game's own
// list, made on an object kept across loads before the first level, that plays a scene the way a person
// would and checks what it sees. Its calls (class HalvoDrives.SceneDrive, tests/game/drives/SceneDrive.cs):
//
//   Internal_Press / Internal_Move / Internal_Release (x, y): the one pointer at a screen point (pixels,
//       origin at the bottom left, as Input.mousePosition), queued and delivered through the platform's
//       pointer path before the next frame, in the order made.
//   Internal_Screenshot (file): a screenshot into the Documents folder, taken by the next present.
//   Internal_Finish (passed, failed): the drive's count; prints "Drive CLASS: N passed, N failed" and quits.
//
// The player's exit status is the drive's: 0 only when it finished with no failed check; a drive still
// running at the frame budget's end failed. A drive's screenshot that was not written ends the run with 3.
//
// Threading: main thread only.

#include <string>

// False (the reason on standard error) when the text is not ASSEMBLY:CLASS with both parts.
bool IsPlayerDriveSpec(const std::string& spec);

// The assembly's path: a name with a slash is a path (relative to the working folder), any other the data
// folder's Managed folder's file; ".dll" is added when the name has no extension.
std::string ResolvePlayerDriveAssembly(const std::string& spec, const std::string& dataFolder);

// Loads the assembly, registers the drive calls and adds the class to a new kept object. False with an
// engine error naming the assembly or the class when either is missing or the class is no behaviour.
bool StartPlayerDrive(const std::string& spec, const std::string& dataFolder);

// The queued pointer events of the drive, before the frame they are meant for.
void DeliverPlayerDriveEvents(double timestamp);

bool IsPlayerDriveStarted();
bool HasPlayerDriveFinished();
int GetPlayerDriveFailedCount();
// Screenshots the drive asked for.
int GetPlayerDriveScreenshotCount();
const std::string& GetPlayerDriveName();
