#pragma once
// Destruction after a delay (the scripts' destroy with a time, the particle animator's auto-destruct):
// a delayed call on the object's instance id that destroys it through DestroyObjectChecked, so the
// component-removal checks apply when it runs. An object destroyed earlier drops the call unrun.
//
// Threading: main thread only. Needs the delayed-call manager of manager-table slot 9.

class Object;

// Null queues a call that finds no object. A delay of 0 runs at the next pass that runs mode bits 3.
void DestroyObjectDelayed(Object* object, float delaySeconds);
