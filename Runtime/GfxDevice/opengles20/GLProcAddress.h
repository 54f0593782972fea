#pragma once
// Where GL entry points come from, shared by the ES 2.0 and ES 1.1 function tables.

// Looks a GL entry point up: eglGetProcAddress first (under glvnd the extension entry points are only
// found there), then the program's own image (opened once, local and lazy, and kept). Null when absent
// or for an empty name. Under glvnd eglGetProcAddress answers a dispatch stub for any "gl" name, so
// whether an extension exists is decided by the extension string, never by a non-null answer.
void* GetGLProcAddress(const char* name);
