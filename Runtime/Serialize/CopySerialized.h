#pragma once
// Copies one object's persistent fields onto another object of the same class through memory (transfer
// flag 0x4000), then post-loads the destination. Main thread.

class Object;

// Logs "Source and Destination Types do not match" and leaves destination untouched when the classes
// (or, for script objects, the type trees) differ.
void CopySerialized(Object& source, Object& destination);
