#include "Runtime/Graphics/LightAttenuation.h"

float LightAttenuationFalloff(float x)
{
    const float a = 1.0f / (1.0f + 25.0f * x);
    // 0.8 x 0.8 as single-precision product: the fade starts at 80 % of the range.
    const float fadeStart = 0.64000005f;
    if (x < fadeStart)
        return a;
    if (x > 1.0f)
        return 0.0f;
    return a * ((x - fadeStart) / -0.35999995f + 1.0f);
}
