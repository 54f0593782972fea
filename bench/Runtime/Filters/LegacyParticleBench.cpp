// The legacy particles' hot loops against plain baselines on the same records: the animator's step against
// a fused loop doing the same arithmetic, billboard quads into a mapped chunk against memset of its bytes,
// and the sorted mode on reversed depths against std::stable_sort.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRandom.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Utilities/Rand.h"
#include "bench/RatioReporter.h"
#include "core-math/Matrix4x4.h"

namespace
{
// Times a particle step, billboard generation and a depth sort, each beside a simpler loop over
// the same amount of data. main registers the classes, fills gTemplate and creates the animator,
// emitter and renderer that the benchmarks share. Benchmarks that modify particles restore them
// from gTemplate with the timer paused, so each iteration starts from the same state. The reporter
// then pairs the timings by benchmark name.
const int kCount = 16250;
std::vector<Particle> gTemplate;
ParticleAnimator* gAnimator = nullptr;
EllipsoidParticleEmitter* gEmitter = nullptr;
ParticleRenderer* gRenderer = nullptr;

void MakeTemplate()
{
    // The fixed seed gives the same particles in each run of the program, so timings can be
    // compared between runs.
    Rand random(7);
    gTemplate.resize(kCount);
    for (Particle& p : gTemplate)
    {
        p.position = Vector3f(random.GetFloat() * 10 - 5, random.GetFloat() * 10, random.GetFloat() * 10 - 5);
        p.velocity = Vector3f(random.GetFloat() - 0.5f, random.GetFloat() * 2, random.GetFloat() - 0.5f);
        p.size = 0.1f + random.GetFloat() * 0.2f;
        p.rotation = 0.0f;
        p.angularVelocity = random.GetFloat();
        p.initialEnergy = 100.0f;
        // With at least 50 units of energy and a single 0.02 step on a fresh copy, no particle
        // runs out during an iteration. The fused loop's death branch is tested but not taken.
        p.energy = 50.0f + random.GetFloat() * 50.0f;
        p.color = ColorRGBA32(255, 255, 255, 255);
    }
}

void BM_StepParticles(benchmark::State& state)
{
    ParticleArray particles(kMemParticles);
    // The contents are undefined until the memcpy inside the loop fills them.
    particles.resize_uninitialized(kCount);
    ParticleEmitterInfo info;
    info.inWorldSpace = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memcpy(static_cast<void*>(particles.data()), gTemplate.data(), kCount * sizeof(Particle));
        // Reset together with the particles, so that no iteration starts from the bounds of the
        // one before.
        info.ResetBounds();
        state.ResumeTiming();
        gAnimator->StepParticles(particles, info, 0.02f);
        benchmark::DoNotOptimize(particles.data());
    }
}
BENCHMARK(BM_StepParticles);

// The same arithmetic, written as one loop over the same records with the constants folded in.
void BM_FusedStepLoop(benchmark::State& state)
{
    std::vector<Particle> particles(kCount);
    const float dt = 0.02f;
    const Vector3f force = gAnimator->m_Force * dt, r = gAnimator->m_RndForce * dt;
    const Vector3f axis = gAnimator->m_WorldRotationAxis * dt;
    // Raising the factors to dt makes them compound per unit of time whatever the step length. A
    // damping of 0.9 becomes about 0.9979 for a 0.02 step, and a growth of 0.1 becomes about
    // 1.0019.
    const float damping = std::pow(gAnimator->m_Damping, dt), growth = std::pow(gAnimator->m_SizeGrow + 1.0f, dt);
    uint32_t table[5];
    // Reversed because energy falls with age: a full particle blends towards table[4], which is
    // m_ColorAnimation[0], and a dying one ends near table[0], which is m_ColorAnimation[4].
    for (int i = 0; i < 5; ++i)
        table[i] = gAnimator->m_ColorAnimation[4 - i].GetUInt32();
    Rand random(2);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memcpy(static_cast<void*>(particles.data()), gTemplate.data(), kCount * sizeof(Particle));
        state.ResumeTiming();
        Vector3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        size_t count = particles.size();
        for (size_t i = 0; i < count;)
        {
            Particle& p = particles[i];
            p.energy -= dt;
            if (p.energy <= 0.0f)
            {
                // The last live particle fills the gap and i stays put, so the moved one is still
                // stepped. Only the local count shrinks, not the vector.
                p = particles[--count];
                continue;
            }
            // The clamp keeps k at 3 or less, so table[k + 1] stays inside the five entries even
            // at full energy. With 60 of 100 left, t is 2.4, k is 2 and w is 102.
            float t = std::min(p.energy * 4.0f / p.initialEnergy, 3.99999f);
            const int k = static_cast<int>(t);
            const uint32_t w = static_cast<uint32_t>((t - k) * 255.0f + 0.5f);
            const uint32_t a = table[k], b = table[k + 1];
            // Blends the four channels in two pairs, each byte having a spare byte above it for
            // the product. The low pair is shifted back down, while the high pair's product
            // already lies in its final place. Unsigned wraparound from a negative difference is
            // cut off by the masks. The weight is w / 256, so a channel going from 0 to 255
            // reaches 254 at w = 255.
            p.color.SetUInt32((((a & 0x00FF00FFu) + ((w * ((b & 0x00FF00FFu) - (a & 0x00FF00FFu))) >> 8)) & 0x00FF00FFu) |
                              ((w * (((b >> 8) & 0x00FF00FFu) - ((a >> 8) & 0x00FF00FFu)) + (a & 0xFF00FF00u)) &
                               0xFF00FF00u));
            Vector3f v = p.velocity * damping + force;
            float u = random.GetFloat();
            // Maps u from 0..1 to an offset from +r.x down to -r.x: 0.25 gives half of r.x, 0.5
            // gives none. Each axis takes its own draw.
            v.x += r.x - 2.0f * u * r.x;
            u = random.GetFloat();
            v.y += r.y - 2.0f * u * r.y;
            u = random.GetFloat();
            v.z += r.z - 2.0f * u * r.z;
            // Adds the rotation to the velocity after damping and force, and the position below
            // then moves by this new velocity, so the order of these steps affects the result.
            v += Cross(axis, v);
            p.velocity = v;
            p.position += v * dt;
            p.size *= growth;
            lo = min(lo, p.position);
            hi = max(hi, p.position);
            p.rotation += p.angularVelocity * dt;
            ++i;
        }
        // The bounds are used nowhere else, so without these sinks the compiler could drop the min
        // and max work.
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        benchmark::DoNotOptimize(particles.data());
    }
}
BENCHMARK(BM_FusedStepLoop);

// Holds four vertices per particle, 65,000 in all, sized in main. The quad and memset benchmarks
// write this same buffer, so they touch the same memory.
std::vector<ParticleVertex> gChunk;

void BM_BillboardQuads(benchmark::State& state)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, -2, -12));
    for (auto _ : state)
    {
        const uint32_t written = ParticleRenderer::GenerateQuads(*gRenderer, *gEmitter, view, Vector3f(0, 0, 0), false,
                                                                 -0.01f, Vector3f(0, 0, 1), gChunk.data());
        benchmark::DoNotOptimize(written);
        benchmark::DoNotOptimize(gChunk.data());
    }
}
BENCHMARK(BM_BillboardQuads);

void BM_MemsetChunk(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::memset(static_cast<void*>(gChunk.data()), 0x3F, gChunk.size() * sizeof(ParticleVertex));
        benchmark::DoNotOptimize(gChunk.data());
    }
}
BENCHMARK(BM_MemsetChunk);

// Depths that arrive front to back: every particle moves.
void FillReversed(std::vector<Particle>& particles)
{
    particles = gTemplate;
    // Only the position is replaced. The depths are distinct whole numbers, so no ties arise in
    // either sort.
    for (int i = 0; i < kCount; ++i)
        particles[i].position = Vector3f(0, 0, static_cast<float>(i));
}

void BM_SortedMode(benchmark::State& state)
{
    std::vector<Particle> particles;
    Matrix4x4f view;
    // Negating z makes the view depth -z, the same key that the std::stable_sort comparator uses.
    view.SetScale(Vector3f(1, 1, -1));
    for (auto _ : state)
    {
        state.PauseTiming();
        FillReversed(particles);
        state.ResumeTiming();
        ParticleRenderer::SortParticles(particles.data(), kCount, view);
        benchmark::DoNotOptimize(particles.data());
    }
}
BENCHMARK(BM_SortedMode);

void BM_StdStableSort(benchmark::State& state)
{
    std::vector<Particle> particles;
    for (auto _ : state)
    {
        state.PauseTiming();
        FillReversed(particles);
        state.ResumeTiming();
        // Ascending -z puts the largest z first, so the particle at index 16249 moves to the
        // front.
        std::stable_sort(particles.begin(), particles.end(),
                         [](const Particle& a, const Particle& b) { return -a.position.z < -b.position.z; });
        benchmark::DoNotOptimize(particles.data());
    }
}
BENCHMARK(BM_StdStableSort);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    RegisterClass_Object();
    RegisterClass_ParticleAnimator();
    RegisterClass_EllipsoidParticleEmitter();
    RegisterClass_ParticleRenderer();
    Object::InitializeAllClasses();
    MakeTemplate();
    gAnimator = static_cast<ParticleAnimator*>(
        Object::CreateByClassID(CLASS_ParticleAnimator, 0, kMemBaseObject, CreateAndRegister));
    // The fused loop reads its constants from this same animator, so a changed setting reaches
    // both sides of the comparison.
    gAnimator->m_Force = Vector3f(0, -9.8f, 0);
    gAnimator->m_RndForce = Vector3f(1, 1, 1);
    gAnimator->m_Damping = 0.9f;
    gAnimator->m_SizeGrow = 0.1f;
    gAnimator->m_WorldRotationAxis = Vector3f(0, 0.5f, 0);
    gEmitter = static_cast<EllipsoidParticleEmitter*>(
        Object::CreateByClassID(CLASS_EllipsoidParticleEmitter, 0, kMemBaseObject, CreateAndRegister));
    gEmitter->GetParticles().resize_uninitialized(kCount);
    // Needs MakeTemplate to have run, and fills the storage that the line above left
    // uninitialized.
    std::memcpy(static_cast<void*>(gEmitter->GetParticles().data()), gTemplate.data(), kCount * sizeof(Particle));
    gRenderer = static_cast<ParticleRenderer*>(
        Object::CreateByClassID(CLASS_ParticleRenderer, 0, kMemBaseObject, CreateAndRegister));
    gRenderer->BuildUVFrames();
    gChunk.resize(static_cast<size_t>(kCount) * 4);

    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("StepParticles over 16250 particles", "BM_StepParticles", "BM_FusedStepLoop", 1.5);
    reporter.PrintRatio("Billboard quads of 16250 particles", "BM_BillboardQuads", "BM_MemsetChunk", 4.0);
    reporter.PrintRatio("Sorted mode on 16250 reversed depths", "BM_SortedMode", "BM_StdStableSort", 1.5);
    benchmark::Shutdown();
    // The objects outlive the benchmarks that use them through globals, and go before the memory
    // manager's thread cleanup.
    DestroySingleObject(gRenderer);
    DestroySingleObject(gEmitter);
    DestroySingleObject(gAnimator);
    GetMemoryManager().ThreadCleanup();
    return 0;
}
