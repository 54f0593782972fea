#pragma once
// The built-in table of known system font files: by file base name (no folder, no extension, compared
// case-sensitively), the family, style name and FreeType style and face flags of the file's first face.
// Filled on the first lookup and kept until exit. Main thread only.

#include <cstddef>
#include <string>

struct FontFileInfo
{
    std::string family;
    std::string styleName;
    long styleFlags;
    long faceFlags;
};

// Refills the table from the built-in rows.
void BuildFontFileTable();
size_t GetFontFileTableRowCount();
// False (outputs untouched) for a base name the table does not know.
bool LookUpFontFileTable(const std::string& baseName, std::string& family, std::string& styleName, long& styleFlags,
                         long& faceFlags);
