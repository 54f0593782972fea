#pragma once
// Managed handles to engine records that are not engine objects (HalvoEngine.TrackedHandle and its
// subclasses, such as animation states). The table hands out one handle per record while that handle
// lives; it holds the handle weakly, so a handle no script references may be collected, and the record
// then gets a new one. The record's owner calls ReleaseTrackedHandle when it destroys the record, which
// zeroes the live handle's recordPointer (it then equals null) and drops the entry.
//
// Main thread only.

#include <cstddef>

typedef struct _MonoObject MonoObject;
typedef struct _MonoClass MonoClass;

// The handle of the record, made of klass (HalvoEngine.TrackedHandle or a class derived from it, its
// constructor not run) when the record has no live handle. Null for a null record, a class that is no
// handle class, or when the runtime is not running.
MonoObject* GetTrackedHandle(const void* record, MonoClass* klass);

// The record is going away: its handle, if alive, reads as null from now on.
void ReleaseTrackedHandle(const void* record);

// Records with an entry (their handle alive or collected but not asked for since).
size_t GetTrackedHandleCount();

// Drops every entry without touching the handles (the runtime stops).
void ClearTrackedHandles();
