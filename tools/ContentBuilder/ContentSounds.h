#pragma once
// The placeholder sounds the content build writes: short mono clips synthesised from a kind (a sine
// tone, a rising chirp or seeded noise), a frequency and a length, with a short fade at both ends so they
// never click. Deterministic: the same arguments give the same samples.

#include <string>
#include <vector>

const int kContentClipRate = 22050;
// The fade at either end, in seconds.
const float kContentClipFade = 0.01f;

// The samples (-1 to 1) of a clip; empty for an unknown kind, a length outside (0, 10] seconds or a
// frequency outside (0, 10000] Hz.
std::vector<float> SynthesizeContentClip(const std::string& kind, float frequency, float seconds);
