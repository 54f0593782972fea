#pragma once
// Writing images as files. Any thread may call these; they touch nothing but their arguments.

#include <string>

class Image;

// Encodes the image as an 8-bit PNG in memory and writes it to the path with WriteBytesToFile. The
// image's bottom-up rows are written top row first, so the file shows the picture upright. RGB24
// becomes an RGB file, RGBA32 and ARGB32 RGBA files, Alpha8 a grey-and-alpha file of white. False for
// an empty image, a failed encode (nothing logged) or a failed write (the file layer logs it).
bool SaveImageAsPNGFile(const Image& image, const std::string& path);
