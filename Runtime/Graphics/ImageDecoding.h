#pragma once
// JPEG and PNG decoding from memory into a 2D texture (Texture2D::LoadImage is built on these). A decoder
// answers false for bytes it does not take; the texture keeps what InitTexture already gave it.

#include <cstddef>
#include <cstdint>

class Texture2D;
struct jpeg_decompress_struct;

// RGB24, rows bottom-up; the texture is resized (keeping its mip flag) when it differs.
bool DecodeJPEGIntoTexture(Texture2D& texture, const uint8_t* data, size_t size);
// ARGB32, rows bottom-up; palettes, grey, transparency and 16-bit samples are expanded.
bool DecodePNGIntoTexture(Texture2D& texture, const uint8_t* data, size_t size);
void SetJPEGMemorySource(jpeg_decompress_struct* info, const uint8_t* data, size_t size);
// The 8x8 RGB24 error picture (a red question mark on white), row 0 first.
void GetErrorImagePixels(uint8_t out[192]);
