#pragma once
// Two PNG pictures compared pixel by pixel: a pixel differs when one of its four channels is further apart
// than the tolerance. The playthrough compares each scene's screenshot with the committed one this way.
#include <string>

struct ImageDifference
{
    int width = 0;
    int height = 0;
    long differing = 0;
    int largestGap = 0;
};

// False with the reason when either file cannot be read as a PNG or the two sizes differ.
bool CompareImageFiles(const std::string& actual, const std::string& expected, int tolerance, ImageDifference* result,
                       std::string* error);
