#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "core-math/Vector3.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"

namespace
{
// Builds a probe asset from probe positions and inner tetrahedra as a baking tool would: barycentric
// matrices for the inner cells, one outer cell per hull face with its cubic, hull rays from the faces'
// normals, and every neighbour link.
class ProbeAssetBuilder
{
public:
    explicit ProbeAssetBuilder(std::vector<Vector3f> positions) : m_Positions(std::move(positions)) {}

    LightProbes Build(const std::vector<std::array<int, 4>>& tetrahedra)
    {
        LightProbes probes;
        probes.m_Positions = m_Positions;
        for (size_t i = 0; i < m_Positions.size(); ++i)
        {
            LightProbeCoefficients c;
            for (int k = 0; k < kLightProbeCoefficientCount; ++k)
                c.sh[k] = static_cast<float>(i * 100 + k);
            probes.m_Coefficients.push_back(c);
        }

        // Faces by their sorted probes: which cell has it opposite which vertex.
        std::map<std::array<int, 3>, std::vector<std::pair<int, int>>> faces;
        for (size_t t = 0; t < tetrahedra.size(); ++t)
        {
            LightProbeCell cell = {};
            std::copy(tetrahedra[t].begin(), tetrahedra[t].end(), cell.indices);
            std::fill(cell.neighbors, cell.neighbors + 4, -1);
            SetInnerMatrix(cell);
            probes.m_Cells.push_back(cell);
            for (int k = 0; k < 4; ++k)
                faces[FaceKey(tetrahedra[t], k)].push_back({static_cast<int>(t), k});
        }

        std::vector<Vector3f> rays(m_Positions.size(), Vector3f::zero());
        std::vector<int> outerCells;
        for (const auto& face : faces)
        {
            if (face.second.size() == 2)
            {
                const auto& a = face.second[0];
                const auto& b = face.second[1];
                probes.m_Cells[a.first].neighbors[a.second] = b.first;
                probes.m_Cells[b.first].neighbors[b.second] = a.first;
                continue;
            }
            const int inner = face.second[0].first;
            const int opposite = face.second[0].second;
            const std::array<int, 4>& tet = tetrahedra[inner];
            LightProbeCell cell = {};
            int n = 0;
            for (int k = 0; k < 4; ++k)
                if (k != opposite)
                    cell.indices[n++] = tet[k];
            cell.indices[3] = -1;
            // Order the face so (p2 - p0) x (p1 - p0) points away from the inner cell.
            const Vector3f& p0 = m_Positions[cell.indices[0]];
            Vector3f normal = Cross(m_Positions[cell.indices[2]] - p0, m_Positions[cell.indices[1]] - p0);
            if (Dot(normal, m_Positions[tet[opposite]] - p0) > 0.0f)
            {
                std::swap(cell.indices[1], cell.indices[2]);
                normal = -normal;
            }
            for (int k = 0; k < 3; ++k)
                rays[cell.indices[k]] += Normalize(normal);
            cell.neighbors[3] = inner;
            const int index = static_cast<int>(probes.m_Cells.size());
            probes.m_Cells[inner].neighbors[opposite] = index;
            probes.m_Cells.push_back(cell);
            outerCells.push_back(index);
        }
        for (Vector3f& ray : rays)
            if (SqrMagnitude(ray) > 0.0f)
                ray = Normalize(ray);
        probes.m_HullRays = rays;

        // Outer cells meet across hull edges: the side opposite vertex k holds the other two probes.
        std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges;
        for (int index : outerCells)
        {
            const LightProbeCell& cell = probes.m_Cells[index];
            for (int k = 0; k < 3; ++k)
            {
                const int a = cell.indices[(k + 1) % 3];
                const int b = cell.indices[(k + 2) % 3];
                edges[{std::min(a, b), std::max(a, b)}].push_back({index, k});
            }
        }
        for (const auto& edge : edges)
        {
            const auto& a = edge.second.at(0);
            const auto& b = edge.second.at(1);
            probes.m_Cells[a.first].neighbors[a.second] = b.first;
            probes.m_Cells[b.first].neighbors[b.second] = a.first;
        }
        for (int index : outerCells)
            SetOuterPolynomial(probes, probes.m_Cells[index]);
        return probes;
    }

private:
    static std::array<int, 3> FaceKey(const std::array<int, 4>& tet, int opposite)
    {
        std::array<int, 3> key;
        int n = 0;
        for (int k = 0; k < 4; ++k)
            if (k != opposite)
                key[n++] = tet[k];
        std::sort(key.begin(), key.end());
        return key;
    }

    // M = E^-1 with the rows of E the edges from probe 3, so that (w0, w1, w2) = (p - probe 3) M.
    void SetInnerMatrix(LightProbeCell& cell) const
    {
        const Vector3f& p3 = m_Positions[cell.indices[3]];
        double e[3][3];
        for (int r = 0; r < 3; ++r)
        {
            const Vector3f edge = m_Positions[cell.indices[r]] - p3;
            e[r][0] = edge.x;
            e[r][1] = edge.y;
            e[r][2] = edge.z;
        }
        const double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                // Inverse element (r, c) is the cofactor of (c, r) over the determinant.
                const int r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
                cell.matrix[r * 3 + c] =
                    static_cast<float>((e[r0][c0] * e[r1][c1] - e[r0][c1] * e[r1][c0]) / det);
            }
    }

    // det[q1 - q0, q2 - q0, x - q0] with q_k = p_k + t ray_k is a cubic in t whose coefficients are
    // affine in x; monic, its three coefficients give the twelve floats.
    static void SetOuterPolynomial(const LightProbes& probes, LightProbeCell& cell)
    {
        auto f = [&](double t, const Vector3f& x)
        {
            Vector3f q[3];
            for (int k = 0; k < 3; ++k)
                q[k] = probes.m_Positions[cell.indices[k]] +
                       probes.m_HullRays[cell.indices[k]] * static_cast<float>(t);
            const Vector3f a = q[1] - q[0], b = q[2] - q[0], c = x - q[0];
            return static_cast<double>(Dot(a, Cross(b, c)));
        };
        // Coefficients c0..c3 from the values at t = 0, 1, -1, 2.
        auto coefficients = [&](const Vector3f& x, double out[4])
        {
            const double f0 = f(0, x), f1 = f(1, x), fm = f(-1, x), f2 = f(2, x);
            out[0] = f0;
            out[2] = (f1 + fm) / 2 - f0;
            const double odd1 = (f1 - fm) / 2;              // c1 + c3
            const double odd2 = (f2 - f0 - 4 * out[2]) / 2; // c1 + 4 c3
            out[3] = (odd2 - odd1) / 3;
            out[1] = odd1 - out[3];
        };
        double base[4];
        coefficients(Vector3f::zero(), base);
        const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        double gradient[3][4];
        for (int axis = 0; axis < 3; ++axis)
        {
            double at[4];
            coefficients(axes[axis], at);
            for (int i = 0; i < 4; ++i)
                gradient[axis][i] = at[i] - base[i];
        }
        // A (t^2), B (t), C (1) into columns 0, 1, 2 of the rows x, y, z, constant.
        const int power[3] = {2, 1, 0};
        for (int j = 0; j < 3; ++j)
        {
            for (int axis = 0; axis < 3; ++axis)
                cell.matrix[axis * 3 + j] = static_cast<float>(gradient[axis][power[j]] / base[3]);
            cell.matrix[9 + j] = static_cast<float>(base[power[j]] / base[3]);
        }
    }

    std::vector<Vector3f> m_Positions;
};

// Two tetrahedra sharing the face of probes 1, 2 and 3: a convex double pyramid.
LightProbes MakeDoublePyramid()
{
    ProbeAssetBuilder builder(
        {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 2), Vector3f(2, 2, 2)});
    return builder.Build({{{0, 1, 2, 3}}, {{1, 2, 3, 4}}});
}

float ExpectedCoefficient(const LightProbes& probes, int cell, const float weights[4], int coefficient)
{
    const LightProbeCell& c = probes.m_Cells[cell];
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k)
        if (c.indices[k] >= 0)
            sum += weights[k] * probes.m_Coefficients[c.indices[k]].sh[coefficient];
    return sum;
}

struct Lookup
{
    float sh[kLightProbeCoefficientCount];
    float weights[4];
    int cell;
};

Lookup Interpolate(const LightProbes& probes, const Vector3f& position, int startCell = -1,
                   Renderer* renderer = nullptr)
{
    Lookup result;
    result.cell = startCell;
    LightProbes::GetInterpolatedLightProbe(probes, position, renderer, result.sh, result.cell,
                                           result.weights);
    return result;
}
} // namespace

class LightProbesTest : public CameraFixture
{
protected:
    MeshRenderer* MakeRenderer()
    {
        MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
        m_Loose.push_back(renderer);
        return renderer;
    }
};

TEST_F(LightProbesTest, InnerCellWeightsAreBarycentric)
{
    const LightProbes probes = MakeDoublePyramid();
    ASSERT_EQ(probes.GetCellCount(), 8);
    const struct
    {
        Vector3f position;
        float weights[4];
    } cases[] = {
        {Vector3f(0.5f, 0.5f, 0.5f), {0.25f, 0.25f, 0.25f, 0.25f}},
        {Vector3f(0.0f, 0.0f, 0.0f), {1.0f, 0.0f, 0.0f, 0.0f}},
        {Vector3f(1.0f, 0.0f, 0.2f), {0.4f, 0.5f, 0.0f, 0.1f}},
    };
    for (const auto& c : cases)
    {
        const Lookup result = Interpolate(probes, c.position, 0);
        EXPECT_EQ(result.cell, 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(result.weights[k], c.weights[k], 1e-5f) << k;
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            EXPECT_NEAR(result.sh[i], ExpectedCoefficient(probes, 0, c.weights, i), 1e-3f) << i;
    }
}

TEST_F(LightProbesTest, WalksToTheNeighbourAndRemembersIt)
{
    const LightProbes probes = MakeDoublePyramid();
    MeshRenderer* renderer = MakeRenderer();
    EXPECT_EQ(renderer->GetLastLightProbeTetIndex(), -1);

    // Inside the second tetrahedron: 0.2 of probes 1, 2, 3 and 0.4 of probe 4.
    const Lookup result = Interpolate(probes, Vector3f(1.2f, 1.2f, 1.2f), 0, renderer);
    EXPECT_EQ(result.cell, 1);
    EXPECT_EQ(renderer->GetLastLightProbeTetIndex(), 1);
    const float expected[4] = {0.2f, 0.2f, 0.2f, 0.4f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(result.weights[k], expected[k], 1e-5f) << k;
    EXPECT_NEAR(result.sh[0], 0.2f * (100 + 200 + 300) + 0.4f * 400, 1e-2f);

    // An unknown start cell begins at the remembered one; without a renderer at 0.
    const Lookup again = Interpolate(probes, Vector3f(1.2f, 1.2f, 1.2f), 57, renderer);
    EXPECT_EQ(again.cell, 1);
    const Lookup fresh = Interpolate(probes, Vector3f(0.5f, 0.5f, 0.5f), -3);
    EXPECT_EQ(fresh.cell, 0);
}

TEST_F(LightProbesTest, OutsideTheHullUsesAnOuterCellOfThreeProbes)
{
    const LightProbes probes = MakeDoublePyramid();
    const Vector3f positions[] = {Vector3f(-1.0f, 0.5f, 0.5f), Vector3f(3.0f, 3.0f, 3.0f),
                                  Vector3f(-4.0f, -5.0f, -6.0f), Vector3f(0.3f, 0.4f, -2.0f),
                                  Vector3f(8.0f, -1.0f, 1.0f)};
    for (const Vector3f& position : positions)
    {
        SCOPED_TRACE(std::to_string(position.x) + " " + std::to_string(position.y) + " " +
                     std::to_string(position.z));
        for (int start = 0; start < probes.GetCellCount(); ++start)
        {
            const Lookup result = Interpolate(probes, position, start);
            ASSERT_GE(result.cell, 0);
            const LightProbeCell& cell = probes.m_Cells[result.cell];
            ASSERT_LT(cell.indices[3], 0) << "inner cell " << result.cell;
            EXPECT_EQ(result.weights[3], 0.0f);
            EXPECT_NEAR(result.weights[0] + result.weights[1] + result.weights[2], 1.0f, 1e-4f);
            for (int k = 0; k < 3; ++k)
                EXPECT_GE(result.weights[k], -1e-5f) << k;

            // The position lies on the face moved out along the weighted hull ray.
            Vector3f onFace = Vector3f::zero(), ray = Vector3f::zero();
            for (int k = 0; k < 3; ++k)
            {
                onFace += probes.m_Positions[cell.indices[k]] * result.weights[k];
                ray += probes.m_HullRays[cell.indices[k]] * result.weights[k];
            }
            const Vector3f offset = position - onFace;
            EXPECT_NEAR(Magnitude(Cross(offset, Normalize(ray))), 0.0f, 1e-3f * (1.0f + Magnitude(offset)));
            EXPECT_GE(Dot(offset, ray), 0.0f);
            for (int i = 0; i < kLightProbeCoefficientCount; ++i)
                EXPECT_NEAR(result.sh[i], ExpectedCoefficient(probes, result.cell, result.weights, i), 0.05f);
        }
    }
}

TEST(LightProbesOuterCellTest, QuadraticAndDegenerateOuterCells)
{
    // One outer cell on the face z = 0 (outward +z), its own neighbour on every side; the hull rays lean
    // along +x so the face's offset shows the t that was found.
    LightProbes probes;
    probes.m_Positions = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
    probes.m_HullRays = {Vector3f(1, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 1)};
    probes.m_Coefficients.resize(3);
    for (int k = 0; k < 3; ++k)
        std::fill(probes.m_Coefficients[k].sh, probes.m_Coefficients[k].sh + kLightProbeCoefficientCount,
                  static_cast<float>(k + 1));
    LightProbeCell cell = {{0, 1, 2, -2}, {0, 0, 0, 0}, {}};
    probes.m_Cells.push_back(cell);

    // Weights (0.5, 0.25, 0.25) once the face is moved by t along x.
    auto weightsWith = [&](const float coefficients[12], float shiftedX, const char* name)
    {
        std::copy(coefficients, coefficients + 12, probes.m_Cells[0].matrix);
        const Lookup result = Interpolate(probes, Vector3f(0.25f + shiftedX, 0.25f, 2.0f), 0);
        SCOPED_TRACE(name);
        EXPECT_EQ(result.cell, 0);
        EXPECT_NEAR(result.weights[0], 0.5f, 1e-5f);
        EXPECT_NEAR(result.weights[1], 0.25f, 1e-5f);
        EXPECT_NEAR(result.weights[2], 0.25f, 1e-5f);
        EXPECT_NEAR(result.sh[0], 0.5f * 1 + 0.25f * 2 + 0.25f * 3, 1e-5f);
    };
    // Linear: t - z = 0, so t = 2.
    const float linear[12] = {0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 1, 0};
    weightsWith(linear, 2.0f, "linear");
    // t^2 - z t = 0 through the quadratic formula: t = z.
    const float quadratic[12] = {0, 0, 0, 0, 0, 0, 0, -1, 0, 1, 0, 0};
    weightsWith(quadratic, 2.0f, "quadratic");
    // t^2 + 0.5 t + 1 has no root: t stays at B = 0.5.
    const float noRoot[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0.5f, 1};
    weightsWith(noRoot, 0.5f, "no root");
    // Neither a square nor a linear term: t stays at B, here 0.
    const float flat[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    weightsWith(flat, 0.0f, "flat");

    // The cubic kind with t^3 + 8 = 0: a root that the usual Cardano form reaches only as 0/0.
    probes.m_Cells[0].indices[3] = -1;
    const float cubeRoot[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8};
    weightsWith(cubeRoot, -2.0f, "t^3 + 8");
    // (t - 2)(t + 1)(t + 3) = t^3 + 2 t^2 - 5 t - 6: three real roots, the largest is the face's.
    const float threeRoots[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, -5, -6};
    weightsWith(threeRoots, 2.0f, "three roots");

    // Behind the face: weights (0, 0, 0, -1), and the walk gives up within the cell count.
    LogCapture log;
    const Lookup behind = Interpolate(probes, Vector3f(0.2f, 0.2f, -1.0f), 0);
    EXPECT_EQ(behind.cell, 0);
    EXPECT_EQ(behind.weights[3], -1.0f);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(LightProbesTest, BrokenCellsGiveNoProbeTerm)
{
    const struct
    {
        const char* name;
        std::function<void(LightProbes&)> breakIt;
    } cases[] = {
        {"probe index past the probes", [](LightProbes& p) { p.m_Cells[0].indices[2] = 5; }},
        {"negative probe index", [](LightProbes& p) { p.m_Cells[0].indices[0] = -7; }},
        {"outer probe past the probes", [](LightProbes& p) { p.m_Cells[2].indices[1] = 99; }},
        {"neighbour past the cells", [](LightProbes& p) { p.m_Cells[0].neighbors[0] = 8; }},
        {"negative neighbour", [](LightProbes& p) { p.m_Cells[1].neighbors[3] = -1; }},
        {"coefficients missing", [](LightProbes& p) { p.m_Coefficients.resize(4); }},
        {"hull rays missing", [](LightProbes& p) { p.m_HullRays.resize(2); }},
    };
    // Walked through: cell 0, then across to cell 1 or out to the hull.
    const Vector3f positions[] = {Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1.2f, 1.2f, 1.2f),
                                  Vector3f(-1.0f, 0.5f, 0.5f), Vector3f(3.0f, 3.0f, 3.0f),
                                  Vector3f(0.5f, 0.5f, -1.0f)};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightProbes probes = MakeDoublePyramid();
        c.breakIt(probes);
        int broken = 0;
        LogCapture log;
        for (const Vector3f& position : positions)
        {
            MeshRenderer* renderer = MakeRenderer();
            const Lookup result = Interpolate(probes, position, 0, renderer);
            if (result.cell >= 0)
                continue;
            ++broken;
            EXPECT_EQ(renderer->GetLastLightProbeTetIndex(), -1);
            for (float value : result.sh)
                ASSERT_EQ(value, 0.0f);
            for (float weight : result.weights)
                ASSERT_EQ(weight, 0.0f);
        }
        EXPECT_GT(broken, 0);
        // Reported once, not on every lookup of every frame.
        EXPECT_EQ(log.CountMessages(
                      "refers to a probe or cell the light probes do not have; no probe light is used."),
                  1u);
        EXPECT_TRUE(log.HasMessage("Light probe cell "));
    }

    // The exact text names the cell.
    LightProbes probes = MakeDoublePyramid();
    probes.m_Cells[1].neighbors[2] = 1000;
    LogCapture log;
    Interpolate(probes, Vector3f(1.2f, 1.2f, 1.2f), 1);
    EXPECT_TRUE(log.HasMessage("Light probe cell 1 refers to a probe or cell the light probes do not have; "
                               "no probe light is used."));
}

TEST(LightProbesEmptyTest, NoCellsGiveNothing)
{
    LightProbes probes;
    probes.m_Positions = {Vector3f(0, 0, 0)};
    probes.m_Coefficients.resize(1);
    LogCapture log;
    const Lookup result = Interpolate(probes, Vector3f(1, 2, 3), 4);
    EXPECT_EQ(result.cell, -1);
    for (float value : result.sh)
        EXPECT_EQ(value, 0.0f);
    for (float weight : result.weights)
        EXPECT_EQ(weight, 0.0f);
    EXPECT_TRUE(log.Entries().empty());
}
