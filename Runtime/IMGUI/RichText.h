#pragma once
// Inline markup of GUI texts, GUI text elements and text meshes: b, i, color, size, material and quad
// tags. Tag names and values are read through the low 8 bits of each unit. Unless every tag nests
// properly no markup applies at all, and the text shows its tags as plain characters.

#include <string>
#include <vector>

#include "Runtime/IMGUI/TextFormat.h"

struct UTF16String;

// Appends the changes of all tags in text order, then empties the list when the nesting is invalid.
void ParseRichText(const UTF16String& text, std::vector<TextFormatChange>& changes);

// A colour name (any ASCII case) or a #RGB, #RGBA, #RRGGBB or #RRGGBBAA code; opaque white otherwise.
ColorRGBA32 ParseRichTextColor(const std::string& value);
