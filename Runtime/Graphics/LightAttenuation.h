#pragma once
// The attenuation curve of point and spot lights, shared by the lights and the built-in attenuation
// texture made from it.

// 1 / (1 + 25 x) for the squared distance over the squared range x, faded linearly to 0 between 80 % of
// the range and the range, and 0 beyond it.
float LightAttenuationFalloff(float sqrDistanceOverSqrRange);
