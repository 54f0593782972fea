#pragma once
// The managed ControllerColliderHit that "OnControllerColliderHit" (data kind 100003) hands a script,
// built by the character controller for each touched shape. Main thread.

// Makes the controller build its hits through the engine assembly's class (once the runtime registers
// its internal calls).
void InstallControllerColliderHitConversion();
