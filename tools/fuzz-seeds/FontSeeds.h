#pragma once
// Seeds of the font fuzzers, with font files from the seed writer's own TrueType writer (FontFileWriter.h):
// "font-files" (folders of font files: plain faces, a collection, a face without names, a damaged file,
// names the built-in table knows and suffixes that are and are not listed) and "font-requests" (texts,
// sizes, styles and format changes asked of a dynamic font). False for another kind or a file that failed.

#include <string>

bool WriteFontSeeds(const std::string& kind, const std::string& folder);
