#pragma once
// The mouse of a device without one: after each touch frame the number of fingers down holds mouse buttons
// 0 to 2 (keys 323 to 325 of the input manager), the average position of the frame's touches becomes the
// mouse position and delta, and mouse move, drag, down and up events go to the GUI manager's queue (GUI
// coordinates: y grows downwards). Its state lives for the whole process and is never reset.
//
// Threading: main thread only; allocates nothing once the GUI queue has its room.

// Called by EndTouchFrame; does nothing to the input manager or the GUI when they do not exist.
void EmulateMouseFromTouches();
// Back to the state of program start; the player never calls it (its state outlives input resets), tests do.
void ResetMouseEmulationState();
