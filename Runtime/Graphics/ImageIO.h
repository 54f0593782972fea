#pragma once
// PNG encoding of images, into memory or into a file. Any thread may call these; they touch nothing but
// their arguments.

#include <cstdint>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"

class ImageReference;

// Encodes the view as an 8-bit PNG at compression level 1, appending the bytes to output. RGB24 and
// RGB565 views become RGB files, every other view format an RGBA file (through an RGBA32 copy). Rows are
// bottom-up in the view and written top row first, so the file shows the picture upright. False for an
// empty view or a failed encode (nothing logged; output keeps what it held).
bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& output);
// Encodes as above and writes the bytes to the path with WriteBytesToFile; false for a failed encode
// (nothing logged) or a failed write (the file layer logs it).
bool SaveImageToPNGFile(const ImageReference& image, const std::string& path);
