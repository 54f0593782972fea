/*
 * Finds the probe cell around a point and blends that cell's probe coefficients into one ambient
 * term. GetInterpolatedLightProbe walks from cell to cell: IsValidCell checks the indices,
 * GetBarycentricWeights computes four weights, and the smallest weight picks the neighbour to try
 * next. In an outer cell the hull face is first slid along its rays, by a distance found as the
 * root of a polynomial, until it passes through the point. The check must come before the weights,
 * which index the probe arrays unchecked.
 */
#include "Runtime/Camera/LightProbes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A real root of t^3 + a t^2 + b t + c = 0 (Cardano).
float SolveCubic(float a, float b, float c)
{
    // With t = x - p the cubic becomes x^3 + 3qx + 2r = 0, which has no square term; subtracting p
    // at each return turns x back into t.
    const float p = a / 3.0f;
    const float q = b / 3.0f - p * p;
    const float r = p * p * p - p * b / 2.0f + c / 2.0f;
    const float discriminant = q * q * q + r * r;
    if (discriminant < 0.0f)
    {
        // Three real roots: this returns the largest. For t^3 - 3t = 0, q is -1 and r is 0, so
        // root and u are 1, the angle is pi/2, and 2 cos(pi/6) gives 1.732.
        const float root = std::sqrt(-q * q * q);
        const float u = std::cbrt(root);
        // Rounding can carry the ratio just past 1, where acos has no value.
        const float cosine = std::min(1.0f, std::max(-1.0f, -r / root));
        return (u - q / u) * std::cos(std::acos(cosine) / 3.0f) - p;
    }
    const float sqrtDiscriminant = std::sqrt(discriminant);
    float s = sqrtDiscriminant - r;
    // With q at 0 and r above 0 this root of the resolvent is 0 and u - q/u has no value; the other
    // root gives the same t.
    if (s == 0.0f)
        s = -sqrtDiscriminant - r;
    const float u = std::cbrt(s);
    // With q and r both at 0 there is a triple root at -p, and the division by u below would have
    // no value.
    if (u == 0.0f)
        return -p;
    return u - q / u - p;
}

// The t at which the face moved along its hull rays passes through the position.
float SolveOuterCellT(const LightProbeCell& cell, const Vector3f& position)
{
    // The 3 by 4 matrix is stored by columns, the last one a constant offset, and turns the
    // position into the polynomial's coefficients a, b and c.
    const float* m = cell.matrix;
    const float a = m[0] * position.x + m[3] * position.y + m[6] * position.z + m[9];
    const float b = m[1] * position.x + m[4] * position.y + m[7] * position.z + m[10];
    const float c = m[2] * position.x + m[5] * position.y + m[8] * position.z + m[11];
    if (cell.indices[3] == -1)
        return SolveCubic(a, b, c);

    float t = b;
    const float discriminant = b * b - 4.0f * a * c;
    // The quadratic kind solves a t^2 + b t + c = 0 with the plus sign: 1, 1, -6 gives (5 - 1) *
    // 0.5 = 2. Dividing by a nearly zero a would blow up, so the equation is then taken as linear:
    // 0, 2, -6 gives 3.
    if (std::fabs(a) >= 0.00001f)
    {
        if (discriminant >= 0.0f)
            t = (std::sqrt(discriminant) - b) * 0.5f / a;
    }
    else if (std::fabs(b) > 0.00001f)
        t = -c / b;
    return t;
}

// Barycentric weights of p in the triangle, in the plane its normal is largest across.
void TriangleWeights(const Vector3f q[3], const Vector3f& p, float outWeights[3])
{
    const Vector3f normal = Cross(q[1] - q[0], q[2] - q[0]);
    const float nx = std::fabs(normal.x);
    const float ny = std::fabs(normal.y);
    const float nz = std::fabs(normal.z);
    // The two axes kept after dropping the largest normal component.
    int u = 1;
    int v = 2;
    if (ny >= nx && ny >= nz)
    {
        u = 2;
        v = 0;
    }
    else if (nz >= nx && nz >= ny)
    {
        u = 0;
        v = 1;
    }
    auto area = [u, v](const Vector3f& a, const Vector3f& b, const Vector3f& c)
    { return (b[u] - a[u]) * (c[v] - a[v]) - (c[u] - a[u]) * (b[v] - a[v]); };
    // Signed areas, each twice the real one; the factor cancels in the ratios. For corners (0,0),
    // (1,0), (0,1) and p at (0.25, 0.25) the weights are 0.5, 0.25 and 0.25. A p beyond an edge
    // gets a negative weight for the opposite corner, which the cell walk relies on.
    const float total = area(q[0], q[1], q[2]);
    if (total == 0.0f)
    {
        // A face squeezed to a line has no coordinates of its own; share the weight.
        outWeights[0] = outWeights[1] = outWeights[2] = 1.0f / 3.0f;
        return;
    }
    outWeights[0] = area(p, q[1], q[2]) / total;
    outWeights[1] = area(q[0], p, q[2]) / total;
    outWeights[2] = 1.0f - outWeights[0] - outWeights[1];
}

// Equal weights go to the later index, as the comparisons are strict: 0, -1, -1, 0.5 gives 2.
int SmallestWeight(const float w[4])
{
    if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
        return 0;
    if (w[1] < w[2] && w[1] < w[3])
        return 1;
    if (w[2] < w[3])
        return 2;
    return 3;
}

void LogBadCell(int cellIndex)
{
    ErrorString("Light probe cell " + std::to_string(cellIndex) +
                " refers to a probe or cell the light probes do not have; no probe light is used.");
}
} // namespace

bool LightProbes::IsValidCell(int cellIndex) const
{
    if (cellIndex < 0 || cellIndex >= GetCellCount())
        return false;
    const LightProbeCell& cell = m_Cells[cellIndex];
    // An index must fit both arrays, since the weights read positions and the blend reads
    // coefficients.
    const int probeCount = static_cast<int>(std::min(m_Positions.size(), m_Coefficients.size()));
    const bool outer = cell.indices[3] < 0;
    const int usedProbes = outer ? 3 : 4;
    for (int k = 0; k < usedProbes; ++k)
    {
        const int index = cell.indices[k];
        if (index < 0 || index >= probeCount)
            return false;
        // An outer cell's probes also need a hull ray, found by the same index.
        if (outer && index >= static_cast<int>(m_HullRays.size()))
            return false;
    }
    // All four slots must name existing cells, in outer cells too, because the walk follows
    // whichever has the smallest weight.
    for (int k = 0; k < 4; ++k)
    {
        if (cell.neighbors[k] < 0 || cell.neighbors[k] >= GetCellCount())
            return false;
    }
    return true;
}

void LightProbes::GetBarycentricWeights(int cellIndex, const Vector3f& position, float outWeights[4]) const
{
    const LightProbeCell& cell = m_Cells[cellIndex];
    if (cell.indices[3] >= 0)
    {
        // The matrix is stored by columns and gives the weights of probes 0 to 2. At probe 3
        // itself the offset is zero, so the weights are 0, 0, 0, 1.
        const Vector3f d = position - m_Positions[cell.indices[3]];
        const float* m = cell.matrix;
        outWeights[0] = d.x * m[0] + d.y * m[3] + d.z * m[6];
        outWeights[1] = d.x * m[1] + d.y * m[4] + d.z * m[7];
        outWeights[2] = d.x * m[2] + d.y * m[5] + d.z * m[8];
        outWeights[3] = 1.0f - outWeights[0] - outWeights[1] - outWeights[2];
        return;
    }

    const Vector3f& p0 = m_Positions[cell.indices[0]];
    const Vector3f& p1 = m_Positions[cell.indices[1]];
    const Vector3f& p2 = m_Positions[cell.indices[2]];
    const Vector3f normal = Cross(p2 - p0, p1 - p0);
    // A point behind the hull face is not in this outer cell. The -1 in the fourth slot makes
    // SmallestWeight choose neighbour 3, the cell across that face.
    if (Dot(position - p0, normal) < 0.0f)
    {
        outWeights[0] = outWeights[1] = outWeights[2] = 0.0f;
        outWeights[3] = -1.0f;
        return;
    }
    const float t = SolveOuterCellT(cell, position);
    Vector3f moved[3];
    for (int k = 0; k < 3; ++k)
        moved[k] = m_Positions[cell.indices[k]] + m_HullRays[cell.indices[k]] * t;
    TriangleWeights(moved, position, outWeights);
    outWeights[3] = 0.0f;
}

void LightProbes::GetInterpolatedLightProbe(const LightProbes& probes, const Vector3f& position,
                                            Renderer* renderer,
                                            float outCoefficients[kLightProbeCoefficientCount],
                                            int& inOutCellIndex, float outWeights[4])
{
    // Cleared first, as the blend at the end adds to it and the early returns leave it at zero.
    std::fill(outCoefficients, outCoefficients + kLightProbeCoefficientCount, 0.0f);
    std::fill(outWeights, outWeights + 4, 0.0f);
    const int cellCount = probes.GetCellCount();
    if (cellCount == 0)
    {
        inOutCellIndex = -1;
        return;
    }

    int cell = inOutCellIndex;
    if (cell < 0 || cell >= cellCount)
    {
        if (renderer != nullptr)
            cell = renderer->GetLastLightProbeTetIndex();
        if (cell < 0 || cell >= cellCount)
            cell = 0;
    }

    for (int step = 0; step < cellCount; ++step)
    {
        if (!probes.IsValidCell(cell))
        {
            if (!probes.m_BrokenCellLogged)
                LogBadCell(cell);
            probes.m_BrokenCellLogged = true;
            // An earlier step may have left weights here. The renderer's remembered cell is not
            // touched on this path.
            std::fill(outWeights, outWeights + 4, 0.0f);
            inOutCellIndex = -1;
            return;
        }
        probes.GetBarycentricWeights(cell, position, outWeights);
        if (outWeights[0] >= 0.0f && outWeights[1] >= 0.0f && outWeights[2] >= 0.0f && outWeights[3] >= 0.0f)
            break;
        // The step limit ends a walk that circles between cells. Stopping before the move keeps
        // cell and outWeights a matching pair, though some weights may then be negative.
        if (step == cellCount - 1)
            break;
        cell = probes.m_Cells[cell].neighbors[SmallestWeight(outWeights)];
    }

    inOutCellIndex = cell;
    if (renderer != nullptr)
        renderer->SetLastLightProbeTetIndex(cell);
    const LightProbeCell& found = probes.m_Cells[cell];
    const int used = found.indices[3] < 0 ? 3 : 4;
    for (int k = 0; k < used; ++k)
    {
        const float* sh = probes.m_Coefficients[found.indices[k]].sh;
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            outCoefficients[i] += outWeights[k] * sh[i];
    }
}
