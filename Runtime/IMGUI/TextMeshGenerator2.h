#pragma once
// The cache of text meshes made for drawn strings. A cached mesh remembers the render frame (the time
// manager's draw frame count) it was last used in; the player loop drops those not used for 6 or more
// frames once per frame. Main thread only.

#include <string>

class TextMeshGenerator2
{
public:
    // The cached generator of text, made when missing; marked as used in the current render frame.
    // Valid until it is dropped.
    static TextMeshGenerator2& Get(const std::string& text);
    // Deletes every cached mesh.
    static void Flush();
    // Deletes the meshes not used for 6 or more render frames.
    static void GarbageCollectUnused();
    static int GetCachedCount();

    const std::string& GetText() const { return m_Text; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }

    explicit TextMeshGenerator2(const std::string& text) : m_Text(text), m_LastUsedFrame(0) {}

private:
    std::string m_Text;
    int m_LastUsedFrame;
};
