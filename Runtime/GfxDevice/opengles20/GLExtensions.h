#pragma once
// Extension queries over the current context's extension string.

// Whether text holds name as a whole blank-separated word. False for a null text, and for a null or
// empty name or one that contains a blank.
bool FindExtensionToken(const char* text, const char* name);

// Whether the current context's extension string holds name (FindExtensionToken). The string is fetched
// with glGetString(GL_EXTENSIONS) on the first call and kept for the process; when the context gives
// none the answer is false and the next call asks again. Main thread, context current.
bool HasGLExtension(const char* name);
// Forgets the kept string, for tests that change contexts.
void ResetGLExtensionCache();
