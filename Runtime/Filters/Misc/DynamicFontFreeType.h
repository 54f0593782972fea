#pragma once
// Font faces for dynamic fonts through FreeType: the process-wide library, the per-font map of opened
// faces, the order in which a face is chosen for a character, and the system font map that lets fonts
// name faces they do not embed. Font::LoadFontData and Font::RenderGlyph are defined here. Main thread
// only; the library and the shared conversion bitmap have no lock.

#include <string>
#include <utility>
#include <vector>

#include "Runtime/IMGUI/Font.h"

// The Font class's initialise and cleanup callbacks. The system font map is built on the first lookup.
bool InitializeFontEngine();
void CleanupFontEngine();
bool IsFontEngineInitialized();

// Closes every face of the map and empties it.
void DestroyFaces(FontFaceMap& faces);

FT_FaceRec_* FindFace(FontFaceMap& faces, const FontRef& ref, const std::vector<PPtr<Font>>& fallbacks);
FT_FaceRec_* FindFaceWithGlyph(FontFaceMap& faces, const FontRef& ref, const std::vector<PPtr<Font>>& fallbacks,
                               unsigned character);
// " Bold" and " Italic" in a name ask for that style; then the fixed fallback family names are tried.
FT_FaceRec_* FindFaceForCharacter(FontFaceMap& faces, const std::vector<std::string>& names,
                                  const std::vector<PPtr<Font>>& fallbacks, unsigned style, unsigned character);
// FreeType load flags of a rendering mode (0 to 3); others log and answer those of mode 0.
int LoadFlagsForRenderingMode(int mode);

// The family name with the style bits a request for it ends up with (" Bold" / " Italic" removed).
FontRef ParseFontName(const std::string& name, unsigned style);

// System font catalogue.
const std::vector<std::string>& GetFallbackFontNames();
// The folders listed for font files; the device's own folder first, then the Debian font folder. The next
// lookup scans them again.
void SetSystemFontDirectories(const std::vector<std::string>& directories);
void ListSystemFontFiles(std::vector<std::string>& paths);
// A file whose base name the built-in table knows answers the table's values without being opened, the
// face index left alone. Otherwise opens the file at faceIndex; faceIndex receives the file's face count.
// False when it cannot be opened or the face has no family name.
bool GetFontFileInfo(const std::string& path, std::string& family, std::string& styleName, long& styleFlags,
                     long& faceFlags, int& faceIndex);
// Files GetFontFileInfo opened with FreeType since start-up.
int GetFontFileOpenCount();
// Scans the folders now; lookups do it themselves when the map was not built since the last change.
void BuildSystemFontMap();
// (path, face index) of a system face, or null; builds the map first when needed. Valid until the map is
// built again or the folders change.
const std::pair<std::string, int>* FindSystemFont(const FontRef& ref);

// For building fonts: the line height and ascender of the first face of a font file at a pixel size.
// False when the bytes do not open as a face.
bool MeasureFontFile(const std::vector<char>& data, int size, float& lineSpacing, float& ascent);
