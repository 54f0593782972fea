#pragma once
// Extension queries over the current context's extension string.

#include <string>

// Whether text holds name as a whole blank-separated word. False for a null text, and for a null or
// empty name or one that contains a blank.
bool FindExtensionToken(const char* text, const char* name);

// Whether the current context's extension string holds name (FindExtensionToken). The string is fetched
// with glGetString(GL_EXTENSIONS) on the first call and kept for the process; when the context gives
// none the answer is false and the next call asks again. Main thread, context current.
bool HasGLExtension(const char* name);
// Forgets the kept string, for tests that change contexts.
void ResetGLExtensionCache();

// An extension string kept for one capability setup (a copy, so it stays valid past the source's text).
// Without a string no extension is present.
class GLExtensionList
{
public:
    explicit GLExtensionList(const char* text) : m_Text(text != nullptr ? text : ""), m_Present(text != nullptr) {}
    bool Has(const char* name) const { return m_Present && FindExtensionToken(m_Text.c_str(), name); }

private:
    std::string m_Text;
    bool m_Present;
};
