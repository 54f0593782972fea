/*
 * Runs the 4x4 transpose and copy on a known matrix and compares the results exactly, including a
 * transpose onto its own input and a copy to an unaligned address.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/MatrixKernels.h"

namespace
{
// Gives sixteen different values, -3.0 to 19.5 in steps of 1.5, all exact in a float, so a
// misplaced element shows.
void Fill(float* m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i) * 1.5f - 3.0f;
}

TEST(MatrixKernels, TransposeSwapsRowsAndColumns)
{
    float source[16];
    Fill(source);
    float transposed[16];
    TransposeMatrix4x4(source, transposed);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(source[c * 4 + r], transposed[r * 4 + c]) << r << "," << c;

    float twice[16];
    TransposeMatrix4x4(transposed, twice);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(source[i], twice[i]);

    float inPlace[16];
    Fill(inPlace);
    // Source and destination are the same array, so no element may be overwritten before its
    // partner has been read.
    TransposeMatrix4x4(inPlace, inPlace);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(transposed[i], inPlace[i]);
}

TEST(MatrixKernels, CopyCopiesAllSixteenFloatsUnaligned)
{
    // One spare float on each side of the sixteen stays zero unless the copy writes out of bounds.
    float buffer[18] = {};
    float source[16];
    Fill(source);
    float* destination = buffer + 1; // not 16-byte aligned
    CopyMatrix4x4(source, destination);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(source[i], destination[i]);
    EXPECT_EQ(0.0f, buffer[0]);
    EXPECT_EQ(0.0f, buffer[17]);
}
} // namespace
