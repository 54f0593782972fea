#pragma once
// Baked light probes: positions with nine spherical-harmonics coefficients per colour channel each, and
// the tetrahedral cells that fill the probes' hull. Outer cells have a hull face of three probes and reach
// to infinity along the probes' hull rays. A renderer's ambient term is the probes of the cell around it,
// weighted barycentrically. A plain data holder that the lightmap settings point at; main thread only.

#include <cstdint>
#include <vector>

#include "core-math/Vector3.h"

class Renderer;

enum
{
    kLightProbeCoefficientCount = 27, // nine coefficients, each red, green, blue
    kLightProbeCellFloatCount = 12
};

struct LightProbeCoefficients
{
    float sh[kLightProbeCoefficientCount];
};

// An inner cell: four probes and the matrix from (position - probe 3) to the first three weights. An
// outer cell: the fourth index negative (-1 for the cubic kind, any other negative for the quadratic),
// three hull probes and the polynomial coefficients of the face's prism.
struct LightProbeCell
{
    int32_t indices[4];
    // The cell across the face opposite vertex k; negative when none.
    int32_t neighbors[4];
    float matrix[kLightProbeCellFloatCount];
};

class LightProbes
{
public:
    std::vector<Vector3f> m_Positions;
    std::vector<LightProbeCoefficients> m_Coefficients;
    std::vector<Vector3f> m_HullRays;
    std::vector<LightProbeCell> m_Cells;

    int GetCellCount() const { return static_cast<int>(m_Cells.size()); }

    // Walks from the given cell (an out-of-range one starts at the renderer's remembered cell, else 0) to
    // the cell around position, writes the weighted sum of its probes' coefficients into outCoefficients,
    // the cell into inOutCellIndex (and the renderer's remembered cell) and the weights into outWeights.
    // No cells: zero coefficients, cell -1. A cell whose probe or neighbour indices do not fit the asset
    // gives no probe term (coefficients zero; logged once per asset, as the lookup runs every frame).
    static void GetInterpolatedLightProbe(const LightProbes& probes, const Vector3f& position,
                                          Renderer* renderer,
                                          float outCoefficients[kLightProbeCoefficientCount],
                                          int& inOutCellIndex, float outWeights[4]);

    // The barycentric weights of position in cell cellIndex; the indices must have been checked.
    void GetBarycentricWeights(int cellIndex, const Vector3f& position, float outWeights[4]) const;
    // Whether every probe and neighbour index of the cell fits the asset.
    bool IsValidCell(int cellIndex) const;

    // Set once a broken cell was reported.
    mutable bool m_BrokenCellLogged = false;
};
