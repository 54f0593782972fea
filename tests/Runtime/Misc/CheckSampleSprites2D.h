#pragma once
// The screenshot check's part for the collection-sprite panel (tools/SampleData/SampleSprites2D.h): the
// sprite's checker cells, the bar at half its length, the decoded picture's two colours, and the text's
// pixels only inside the box the sample script worked out from the font's character info, which the run
// hands over in HALVO_SAMPLE_SPRITES2D_TEXT_BOX ("left bottom right top", screen pixels from the bottom
// left, right and top exclusive). Every other panel pixel shows the panel's colour.

#include <vector>

// rgb holds the file's rows from the top. Answers the number of faults (printed).
int CheckSampleSprites2D(const std::vector<unsigned char>& rgb, int width, int height, int tolerance);
