#pragma once
// The bitmap font the content build makes: glyphs rendered at one pixel size by the engine's FreeType
// glyph renderer (Font::RenderGlyph of a font holding the face's bytes), packed row by row into an RGBA
// atlas (white, the coverage in alpha), with FreeType's kerning between every pair of the codes.

#include <cstdint>
#include <string>
#include <vector>

class Font;

struct ContentGlyph
{
    int code;
    // Pixels from the pen on the baseline, y up: the bitmap's left, top, width and height.
    float left;
    float top;
    float width;
    float height;
    float advance;
    // Where the bitmap sits in the atlas, pixels from its bottom left.
    int atlasX;
    int atlasY;
};

struct ContentKerning
{
    int first;
    int second;
    float offset;
};

struct ContentGlyphAtlas
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    std::vector<ContentGlyph> glyphs;
    std::vector<ContentKerning> kerning;
    // FreeType's line height of the face at the size, in pixels.
    float lineHeight = 0.0f;
};

// The face's path the build's font comes from.
const char* const kContentFontFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Makes a font (registered, unowned: the caller destroys it) holding the face file's bytes; null (logged)
// when the file cannot be read or opened as a face.
Font* MakeContentFontFace(const std::string& path);
// Renders the codes (those the face lacks are left out) at the pixel size into an atlas of the given
// width, as tall as the rows need (a power of two); false (logged) when nothing renders or a glyph is wider
// than the atlas.
bool BuildContentGlyphAtlas(Font& font, int pixelSize, const std::vector<int>& codes, int atlasWidth,
                            ContentGlyphAtlas& atlas);
