#pragma once
// The managed Collision a collision message (data kind 100004) hands a script, built from the contact
// record as seen from the side it is delivered to. Main thread, inside a script message send.

typedef struct _MonoObject MonoObject;
struct Collision;

// Null when the engine assembly has no Collision or ContactPoint class.
MonoObject* ConvertCollisionToManaged(const Collision& collision);
