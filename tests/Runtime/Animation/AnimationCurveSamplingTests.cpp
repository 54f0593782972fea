// Evaluation against a plain model of the sampling rules: each key tested one after the other, the
// coefficients and the cubic written out, no inlining and no shortcuts. Values and both caches must
// agree bit for bit after every call, over access patterns that fill, hit, move and miss the caches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"

namespace
{
// Plays three parts below: a tangent equal to it makes its segment hold the left value, a cache
// whose begin time equals it is empty, and as an end time it leaves the clamped stretch after the
// last key open.
const float kSamplingInf = std::numeric_limits<float>::infinity();
typedef Keyframe<float> SamplingKey;

SamplingKey SampleKey(float t, float v, float in = 0.0f, float out = 0.0f)
{
    SamplingKey key(t, v);
    key.inSlope = in;
    key.outSlope = out;
    return key;
}

// The starting values must equal those of a new curve's cache. With one key, Evaluate returns
// without writing the cache, so the comparison then sees these values untouched. An infinite begin
// with an end of 0 admits no time, so the first lookup misses.
struct ModelCache
{
    // Left key of the last searched segment, and the hint for the next search. It is compared too,
    // because among keys of equal time the hint decides which segment is found.
    int index = 0;
    float time = kSamplingInf;
    float timeEnd = 0.0f;
    float coeff[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Evaluate and EvaluateClamp each own a cache, so calls to one never move the other's hint. The
// modes are the stored numbers: 0 ping-pong, 1 repeat, 2 clamp. Another number wraps like repeat,
// but through Uncached, so it leaves the cache as it was.
struct CurveModel
{
    std::vector<SamplingKey> keys;
    int pre = 2;
    int post = 2;
    ModelCache cache;
    ModelCache clampCache;

    int Count() const { return static_cast<int>(keys.size()); }

    // Gives the keys on either side of t, trying the hint's neighbours before walking all keys.
    // With keys at 0, 1 and 2, hint 0 and t = 1.5, the key at 1 is not later than t but the key at
    // 2 is, so the answer is (1, 2).
    void Search(const ModelCache& c, float t, int& lhs, int& rhs) const
    {
        const int n = Count();
        const int i = c.index;
        if (i != -1 && i >= 0 && i < n)
        {
            // A NaN time fails this test and each test in the other branch, so it always reaches
            // the full walk.
            if (keys[i].time < t)
            {
                // Looks at most three keys ahead. The strict comparison steps over keys at exactly
                // t, so lhs ends up as the last key not later than t, which is also what the full
                // walk finds.
                for (int k = i + 1; k <= i + 3; ++k)
                    if (k < n && t < keys[k].time)
                    {
                        lhs = k - 1;
                        rhs = std::min(k, n - 1);
                        return;
                    }
            }
            else
            {
                // Starts at the hint itself, so a hint already at time t is kept even when later
                // keys share that time. With times 0, 1, 1, 1, 2 and t = 1, hint 1 gives (1, 2),
                // while the full walk gives (3, 4). The result therefore depends on the calls made
                // before.
                for (int k = i; k >= i - 2; --k)
                    if (k >= 0 && keys[k].time <= t)
                    {
                        lhs = k;
                        rhs = std::min(k + 1, n - 1);
                        return;
                    }
            }
        }
        int u = 0;
        // Written as a negated less-than so that NaN walks past every key and lands on the last
        // one; a plain "time <= t" would stop at the first key.
        while (u < n && !(t < keys[u].time))
            ++u;
        // The clamps give both ends the same key outside the range: before the first key u is 0
        // and the answer is (0, 0), past the last key u is n and the answer is (n - 1, n - 1).
        lhs = std::max(u - 1, 0);
        rhs = std::min(u, n - 1);
    }

    // Turns the Hermite segment into a cubic in seconds from the left key, highest power first.
    // Flat keys (0, 0) and (2, 3) give r = 0.25 and the coefficients -0.75, 2.25, 0, 0; at x = 2
    // that is -6 + 9 = 3, the right key's value.
    void Coefficients(ModelCache& c, int lhs, int rhs, float offset) const
    {
        const SamplingKey& k0 = keys[lhs];
        const SamplingKey& k1 = keys[rhs];
        c.index = lhs;
        // The span is moved by the offset while the index still names the unshifted key. A
        // repeated curve can so be hit with the caller's own time, without wrapping it again.
        c.time = k0.time + offset;
        c.timeEnd = k1.time + offset;
        // The floor keeps the divisions finite for keys at one time. It affects the coefficients
        // but not the cached span: keys 0.00005 apart get a cubic that would reach the right value
        // at 0.0001, while the span already ends at 0.00005.
        const float dx = std::max(0.0001f, k1.time - k0.time);
        const float dy = k1.value - k0.value;
        const float m0 = k0.outSlope * dx;
        const float m1 = k1.inSlope * dx;
        const float r = 1.0f / (dx * dx);
        // The order of additions and divisions is part of what is tested. Regrouping the terms is
        // equal on paper but may round differently, and the comparison is bit by bit.
        c.coeff[0] = ((m0 + m1 - dy - dy) * r) / dx;
        c.coeff[1] = (dy + dy + dy - m0 - m0 - m1) * r;
        c.coeff[2] = k0.outSlope;
        c.coeff[3] = k0.value;
        // Matches positive infinity alone, on either side of the segment. A slope of negative
        // infinity goes through the arithmetic above and leaves infinite or NaN coefficients,
        // which the curve has to reproduce as well.
        if (k0.outSlope == kSamplingInf || k1.inSlope == kSamplingInf)
        {
            c.coeff[0] = c.coeff[1] = c.coeff[2] = 0.0f;
            c.coeff[3] = k0.value;
        }
    }

    // The time is taken relative to the cached begin, which already holds any repetition offset,
    // so the same formula serves plain, repeated and constant spans.
    static float Cubic(const ModelCache& c, float t)
    {
        const float x = t - c.time;
        return ((c.coeff[0] * x + c.coeff[1]) * x + c.coeff[2]) * x + c.coeff[3];
    }

    // Leaves the index alone: a clamped stretch involves no search, so the next search still
    // starts from the last segment that was found.
    static void Constant(ModelCache& c, float begin, float end, float value)
    {
        c.time = begin;
        c.timeEnd = end;
        c.coeff[0] = c.coeff[1] = c.coeff[2] = 0.0f;
        c.coeff[3] = value;
    }

    // Maps a time outside the keys back among them; a time inside, either end included, and NaN
    // come back unchanged.
    float Wrap(float t) const
    {
        const float first = keys.front().time;
        const float last = keys.back().time;
        int mode;
        float result;
        if (t < first)
        {
            mode = pre;
            result = first;
        }
        else if (t > last)
        {
            mode = post;
            result = last;
        }
        else
            return t;
        const float L = last - first;
        // Evaluate deals with mode 2 before it calls Uncached, so what reaches this return is a
        // curve whose keys share one time. Going on would divide by a zero length.
        if (mode == 2 || !(L > 0.0f))
            return result;
        const float u = t - first;
        // A triangle wave of period 2L. With keys from 0 to 2, t = 3 gives 2 - |3 - 2| = 1, and t
        // = 5 first loses one period of 4 and gives 2 - |1 - 2| = 1.
        if (mode == 0)
            return first + (L - std::fabs(u - 2.0f * L * std::floor(u / (2.0f * L)) - L));
        // With keys from 1 to 3 and t = 6.5, u is 5.5, two whole lengths come off and the result
        // is 2.5. Rounding down rather than towards zero also brings times before the first key
        // into the range.
        return first + (u - L * std::floor(u / L));
    }

    // Evaluates the Hermite basis directly and stores nothing. The cache still supplies the search
    // hint, so the calls before this one can decide between keys of equal time.
    float Uncached(float t) const
    {
        const float tw = Wrap(t);
        int lhs = 0;
        int rhs = 0;
        Search(cache, tw, lhs, rhs);
        const SamplingKey& k0 = keys[lhs];
        const SamplingKey& k1 = keys[rhs];
        if (k0.outSlope == kSamplingInf || k1.inSlope == kSamplingInf)
            return k0.value;
        // The true gap, without the 0.0001 floor of Coefficients, so very close keys give other
        // values here than on the cached path. For a gap of zero s and both tangents stay 0, h00
        // is 1 and the result is the left value.
        const float dx = k1.time - k0.time;
        float s = 0.0f;
        float m0 = 0.0f;
        float m1 = 0.0f;
        if (dx != 0.0f)
        {
            s = (tw - k0.time) / dx;
            m0 = k0.outSlope * dx;
            m1 = k1.inSlope * dx;
        }
        const float s2 = s * s;
        const float s3 = s2 * s;
        const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
        const float h10 = s3 - 2.0f * s2 + s;
        const float h01 = -2.0f * s3 + 3.0f * s2;
        const float h11 = s3 - s2;
        // The terms are summed in this order for the sake of rounding. Keys (0, 0) and (2, 3) with
        // slopes 1 and 0.5 give at s = 0.5: 0 + 0.125 * 2 - 0.125 * 1 + 0.5 * 3 = 1.625.
        return ((h00 * k0.value + h10 * m0) + h11 * m1) + h01 * k1.value;
    }

    // The order of the tests is itself a rule: cache hit, no keys, one key, past the end, before
    // the start, and last the search. Moving one would change which calls write the cache.
    float Evaluate(float t)
    {
        // Half open, so the time of the right key belongs to the next segment. A span whose begin
        // equals its end, as a NaN lookup leaves behind, is never hit.
        if (cache.time <= t && t < cache.timeEnd)
            return Cubic(cache, t);
        const int n = Count();
        if (n == 0)
            return 0.0f;
        // One key answers for every time, whatever the modes, and leaves the cache unwritten.
        if (n == 1)
            return keys[0].value;
        const float first = keys.front().time;
        const float last = keys.back().time;
        bool repeat = false;
        // The last key's own time already counts as past the end, so in repeat mode it yields the
        // start of the curve. NaN fails both range tests and goes on to the ordinary search.
        if (t >= last)
        {
            if (post == 2)
            {
                Constant(cache, last, kSamplingInf, keys.back().value);
                return keys.back().value;
            }
            if (post != 1)
                return Uncached(t);
            repeat = true;
        }
        else if (t < first)
        {
            if (pre == 2)
            {
                // The stretch before the first key is cached from 1000 seconds ahead of t, not
                // from minus infinity. A later call further back than that misses and writes a new
                // span.
                Constant(cache, t - 1000.0f, first, keys.front().value);
                return keys.front().value;
            }
            if (pre != 1)
                return Uncached(t);
            repeat = true;
        }
        int lhs = 0;
        int rhs = 0;
        if (!repeat)
        {
            Search(cache, t, lhs, rhs);
            Coefficients(cache, lhs, rhs, 0.0f);
            return Cubic(cache, t);
        }
        const float L = last - first;
        // Keys that share one time leave no length to repeat. Uncached then returns the value
        // without touching the cache.
        if (!(L > 0.0f))
            return Uncached(t);
        // Same wrapping as in Wrap, but the amount removed is needed afterwards: t = 6.5 over keys
        // from 1 to 3 becomes 2.5, and t - tw = 4 moves the cached segment to 5 up to 7.
        const float tw = first + ((t - first) - L * std::floor((t - first) / L));
        Search(cache, tw, lhs, rhs);
        Coefficients(cache, lhs, rhs, t - tw);
        return Cubic(cache, t);
    }

    // Ignores both modes and differs from Evaluate at the edges. A time equal to the last key's is
    // searched instead of clamped, and a single key has no shortcut, so asking at its own time
    // writes an index, an empty span and coefficients.
    float EvaluateClamp(float t)
    {
        if (clampCache.time <= t && t < clampCache.timeEnd)
            return Cubic(clampCache, t);
        const int n = Count();
        if (n == 0)
            return 0.0f;
        const float first = keys.front().time;
        const float last = keys.back().time;
        if (t > last)
        {
            Constant(clampCache, last, kSamplingInf, keys.back().value);
            return keys.back().value;
        }
        if (t < first)
        {
            Constant(clampCache, t - 1000.0f, first, keys.front().value);
            return keys.front().value;
        }
        int lhs = 0;
        int rhs = 0;
        Search(clampCache, t, lhs, rhs);
        Coefficients(clampCache, lhs, rhs, 0.0f);
        return Cubic(clampCache, t);
    }
};

// Compares the bits, so 0 and -0 differ, but takes any two NaNs as equal because their payload is
// not part of the rules.
bool SameFloat(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Empty string when the curve's cache equals the model's, else what differs.
std::string CacheDifference(const AnimationCurve<>::Cache& got, const ModelCache& want)
{
    if (got.index != want.index)
        return "index " + std::to_string(got.index) + " vs " + std::to_string(want.index);
    // SameFloat rather than a tolerance: infinite ends have to match, and a begin time of -0 must
    // not pass for 0.
    if (!SameFloat(got.time, want.time) || !SameFloat(got.timeEnd, want.timeEnd))
        return "span [" + std::to_string(got.time) + ", " + std::to_string(got.timeEnd) + ") vs [" +
               std::to_string(want.time) + ", " + std::to_string(want.timeEnd) + ")";
    for (int k = 0; k < 4; ++k)
        if (!SameFloat(got.coeff[k], want.coeff[k]))
            return "coefficient " + std::to_string(k);
    return std::string();
}

struct SamplingCase
{
    const char* name;
    std::vector<SamplingKey> keys;
};

// The key sets aim at the places where paths part: gaps under the 0.0001 floor, zero-length
// segments, held segments and key counts too large for the hint's neighbourhood to cover. The
// fixed seed keeps the random sets the same from run to run.
std::vector<SamplingCase> SamplingCases()
{
    std::vector<SamplingCase> cases;
    // The slopes look useless for one key, but EvaluateClamp at exactly time 1 builds a segment
    // from the key to itself and stores the out slope 4 in coeff[2].
    cases.push_back({"one key", {SampleKey(1.0f, 2.0f, 3.0f, 4.0f)}});
    cases.push_back({"two keys", {SampleKey(0.0f, 0.0f), SampleKey(1.0f, 1.0f)}});
    cases.push_back({"keys 0.00005 apart", {SampleKey(0.0f, 1.0f, 0.5f, 2.0f), SampleKey(0.00005f, 3.0f, -1.0f)}});
    // Three keys at time 1 make two segments of no length; which of the three becomes the left key
    // depends on the hint.
    cases.push_back({"equal times",
                     {SampleKey(0.0f, 0.0f, 0.0f, 1.0f), SampleKey(1.0f, 1.0f), SampleKey(1.0f, 5.0f, 2.0f, -2.0f),
                      SampleKey(1.0f, 3.0f), SampleKey(2.0f, 0.0f)}});
    // The range has zero length, so repeat and ping-pong have nothing to wrap over and must still
    // give a value.
    cases.push_back({"all at one time", {SampleKey(1.0f, 1.0f), SampleKey(1.0f, 2.0f), SampleKey(1.0f, 3.0f)}});
    // The segment from 0.5 to 1 is marked at both ends and holds 2; its neighbours have finite
    // tangents and stay ordinary cubics.
    cases.push_back({"stepped", {SampleKey(0.0f, 0.0f), SampleKey(0.5f, 2.0f, 1.0f, kSamplingInf),
                                 SampleKey(1.0f, -1.0f, kSamplingInf, 0.5f), SampleKey(3.0f, 4.0f)}});
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::uniform_real_distribution<float> gap(0.01f, 0.3f);
    std::vector<SamplingKey> many;
    float time = -1.0f;
    for (int i = 0; i < 100; ++i)
    {
        many.push_back(SampleKey(time, value(random), value(random), value(random)));
        time += gap(random);
    }
    cases.push_back({"100 uneven keys", many});
    cases.push_back({"constant", {SampleKey(-1.0f, 2.5f), SampleKey(0.0f, 2.5f), SampleKey(0.5f, 2.5f),
                                  SampleKey(4.0f, 2.5f)}});
    // Mixes both signs of infinity. Segments with a positive one hold their value, while those
    // with just a negative one produce infinities and NaNs that have to agree too.
    cases.push_back({"infinite tangents",
                     {SampleKey(0.0f, 1.0f, kSamplingInf, -kSamplingInf), SampleKey(0.5f, -1.0f, -kSamplingInf, 2.0f),
                      SampleKey(1.0f, 2.0f, kSamplingInf, kSamplingInf), SampleKey(1.5f, 0.0f, 1.0f, -kSamplingInf),
                      SampleKey(2.0f, 3.0f, -kSamplingInf)}});
    // -0 and 0 compare equal, so the first segment has no length, yet the cached begin time shows
    // by its sign which of the two keys was chosen.
    cases.push_back({"signed zero times", {SampleKey(-0.0f, 1.0f, 0.0f, 1.0f), SampleKey(0.0f, 2.0f, 1.0f, -1.0f),
                                           SampleKey(0.25f, -1.0f)}});
    // Runs of one to three keys at a time, 37 keys in all (the searches' halving meets odd lengths).
    std::vector<SamplingKey> runs;
    std::uniform_int_distribution<int> run(1, 3);
    time = 0.0f;
    while (runs.size() < 37)
    {
        // A run is cut short once the 37th key is in, so the number of keys does not depend on the
        // random lengths.
        for (int k = run(random); k > 0 && runs.size() < 37; --k)
            runs.push_back(SampleKey(time, value(random), value(random), value(random)));
        time += gap(random);
    }
    cases.push_back({"runs of equal times", runs});
    return cases;
}

// Times that fill, hit and move the caches: sweeps both ways through and past the range, every key's
// own time, random times, the ends exactly, and NaN.
std::vector<float> SamplingTimes(const std::vector<SamplingKey>& keys, std::mt19937& random)
{
    const float first = keys.front().time;
    const float last = keys.back().time;
    // The lower limit gives a single key, or keys at one time, a range around them to sweep.
    const float span = std::max(last - first, 0.5f);
    std::vector<float> times;
    const int steps = 400;
    // Runs from two spans before the first key to three spans after it, in steps of 0.0125 span,
    // so neighbouring times often fall in one segment and hit the cache.
    for (int i = 0; i <= steps; ++i)
        times.push_back(first - 2.0f * span + 5.0f * span * i / steps);
    // Going down exercises the backward half of the hint search, and before the first key the
    // clamped span.
    for (int i = steps; i >= 0; --i)
        times.push_back(first - 2.0f * span + 5.0f * span * i / steps);
    for (const SamplingKey& key : keys)
        times.push_back(key.time);
    for (size_t i = keys.size(); i-- > 0;)
        times.push_back(keys[i].time);
    std::uniform_real_distribution<float> anywhere(first - 3.0f * span, last + 3.0f * span);
    std::uniform_int_distribution<size_t> pick(0, keys.size() - 1);
    // Every third time is exactly a key's, where the comparisons with equality decide; the rest
    // jump about and leave the hint far from the answer.
    for (int i = 0; i < 300; ++i)
        times.push_back(i % 3 == 0 ? keys[pick(random)].time : anywhere(random));
    times.push_back(first);
    times.push_back(last);
    // Placed between two ordinary times to show that a NaN lookup leaves a cache from which the
    // next call recovers.
    times.push_back(std::numeric_limits<float>::quiet_NaN());
    times.push_back(first);
    return times;
}

TEST(AnimationCurveSampling, ValuesAndCachesMatchTheRulesForEveryModeAndAccessPattern)
{
    // 5 stands for a number outside the three modes; the model wraps it like repeat but without
    // caching.
    const int modes[] = {0, 1, 2, 5};
    std::mt19937 random(5);
    for (const SamplingCase& c : SamplingCases())
        for (int pre : modes)
            for (int post : modes)
            {
                // Curve and model start afresh for each pair of modes. Since the caches depend on
                // all earlier calls, both must see the same times in the same order from the
                // start.
                AnimationCurve<> curve;
                curve.Assign(c.keys.data(), c.keys.data() + c.keys.size());
                curve.SetPreInfinityInternal(pre);
                curve.SetPostInfinityInternal(post);
                CurveModel model;
                model.keys = c.keys;
                model.pre = pre;
                model.post = post;
                int failures = 0;
                for (float t : SamplingTimes(c.keys, random))
                {
                    const float got = curve.Evaluate(t);
                    const float want = model.Evaluate(t);
                    const float gotClamp = curve.EvaluateClamp(t);
                    const float wantClamp = model.EvaluateClamp(t);
                    const std::string cache = CacheDifference(curve.GetCache(), model.cache);
                    const std::string clamp = CacheDifference(curve.GetClampCache(), model.clampCache);
                    // The caches are compared even when the values agree, since a wrong span or
                    // hint may show in the value only some calls later.
                    if (SameFloat(got, want) && SameFloat(gotClamp, wantClamp) && cache.empty() && clamp.empty())
                        continue;
                    ADD_FAILURE() << c.name << ", modes " << pre << "/" << post << ", t = " << t << ": value "
                                  << got << " vs " << want << ", clamped " << gotClamp << " vs " << wantClamp
                                  << "; cache " << cache << "; clamp cache " << clamp;
                    // Once a cache has gone astray the calls after it tend to fail too, so three
                    // reports per combination are enough.
                    if (++failures == 3)
                        break;
                }
            }
}

// A vector curve is three float cubics over one search (a stepped component holds alone); an unstepped
// quaternion curve is four.
TEST(AnimationCurveSampling, VectorAndQuaternionComponentsSampleLikeFloatCurves)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<Keyframe<Vector3f>> vectorKeys;
    std::vector<Keyframe<Quaternionf>> rotationKeys;
    std::vector<SamplingKey> vectorParts[3];
    std::vector<SamplingKey> rotationParts[4];
    for (int i = 0; i < 12; ++i)
    {
        // The gaps go 0.25, 0.25, 0.1 and round again, so a mistake in scaling by the segment
        // length cannot hide behind equal spacing.
        const float time = 0.2f * i + (i % 3) * 0.05f;
        float v[7];
        float in[7];
        float out[7];
        for (int k = 0; k < 7; ++k)
        {
            v[k] = value(random);
            in[k] = value(random);
            out[k] = value(random);
        }
        // Slot 1 is the vector's y, so y alone holds from 0.85 to 1.1. Slots 3 to 6 make up the
        // quaternion and stay finite, because one stepped component would hold all four there and
        // break the match with separate float curves.
        if (i == 4)
            out[1] = kSamplingInf;
        for (int k = 0; k < 3; ++k)
            vectorParts[k].push_back(SampleKey(time, v[k], in[k], out[k]));
        for (int k = 0; k < 4; ++k)
            rotationParts[k].push_back(SampleKey(time, v[k + 3], in[k + 3], out[k + 3]));
        Keyframe<Vector3f> vk(time, Vector3f(v[0], v[1], v[2]));
        vk.inSlope = Vector3f(in[0], in[1], in[2]);
        vk.outSlope = Vector3f(out[0], out[1], out[2]);
        vectorKeys.push_back(vk);
        Keyframe<Quaternionf> qk(time, Quaternionf(v[3], v[4], v[5], v[6]));
        qk.inSlope = Quaternionf(in[3], in[4], in[5], in[6]);
        qk.outSlope = Quaternionf(out[3], out[4], out[5], out[6]);
        rotationKeys.push_back(qk);
    }
    AnimationCurve<Vector3f> vectors;
    vectors.Assign(vectorKeys.data(), vectorKeys.data() + vectorKeys.size());
    AnimationCurve<Quaternionf> rotations;
    rotations.Assign(rotationKeys.data(), rotationKeys.data() + rotationKeys.size());
    AnimationCurve<> parts[7];
    for (int k = 0; k < 3; ++k)
        parts[k].Assign(vectorParts[k].data(), vectorParts[k].data() + vectorParts[k].size());
    for (int k = 0; k < 4; ++k)
        parts[k + 3].Assign(rotationParts[k].data(), rotationParts[k].data() + rotationParts[k].size());
    std::uniform_real_distribution<float> anywhere(-0.5f, 3.0f);
    for (int i = 0; i < 600; ++i)
    {
        // The first half sweeps upwards from -0.5 to just past 3.2, beyond both ends of the keys,
        // and the second half jumps at random.
        const float t = i < 300 ? -0.5f + i * 0.0125f : anywhere(random);
        const Vector3f v = vectors.EvaluateClamp(t);
        const Quaternionf q = rotations.EvaluateClamp(t);
        const float got[7] = {v.x, v.y, v.z, q.x, q.y, q.z, q.w};
        // The float curves get the same times in the same order, so their hints move along with
        // the vector's and the quaternion's.
        for (int k = 0; k < 7; ++k)
            ASSERT_TRUE(SameFloat(got[k], parts[k].EvaluateClamp(t))) << "component " << k << " at " << t;
    }
}

std::vector<uint8_t> WriteSampled(AnimationCurve<>& curve)
{
    dynamic_array<uint8_t> out;
    MemoryCacheWriter writer(out);
    BinaryWriteTransfer transfer;
    transfer.GetCache().Begin(writer);
    transfer.Transfer(curve, "curve");
    EXPECT_TRUE(transfer.GetCache().Complete());
    return std::vector<uint8_t>(out.begin(), out.end());
}

// Reads over whatever the curve already holds, which lets the edit test use it on a curve with
// filled caches.
void ReadSampled(const std::vector<uint8_t>& bytes, AnimationCurve<>& curve)
{
    dynamic_array<uint8_t> in;
    in.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader reader(in);
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, 0, in.size());
    transfer.Transfer(curve, "curve");
    transfer.GetCache().End();
}

// Every change of keys or modes leaves no cached segment behind: the next evaluation at the time that
// filled the cache answers what a new curve with the changed keys and modes answers.
TEST(AnimationCurveSampling, EditsLeaveNoStaleCache)
{
    // The time t serves twice: it fills the caches before the edit and is asked again after it.
    struct Edit
    {
        const char* name;
        float t;
        std::function<void(AnimationCurve<>&)> apply;
    };
    const std::vector<SamplingKey> other = {SampleKey(0.0f, 4.0f, 1.0f, 1.0f), SampleKey(2.0f, -4.0f)};
    // Each edit has to change the value at its own t, else a stale cache would give the right
    // answer by chance. SetPreInfinity and SetPostInfinity take the public wrap numbers, 2 for
    // loop and 4 for ping-pong; SetPostInfinityInternal takes the stored ones, where 1 is repeat.
    const std::vector<Edit> edits = {
        {"AddKey inside the cached segment", 0.5f, [](AnimationCurve<>& c) { c.AddKey(SampleKey(0.75f, 5.0f)); }},
        {"AddKeySmoothed", 0.5f, [](AnimationCurve<>& c) { c.AddKeySmoothed(0.25f, -3.0f); }},
        {"RemoveKeys", 0.5f, [](AnimationCurve<>& c) { c.RemoveKeys(1, 2); }},
        {"MoveKey", 0.5f, [](AnimationCurve<>& c) { c.MoveKey(1, SampleKey(0.25f, 1.0f)); }},
        {"SmoothTangents", 0.5f, [](AnimationCurve<>& c) { c.SmoothTangents(0, 0.0f); }},
        {"Assign", 0.5f, [&other](AnimationCurve<>& c) { c.Assign(other.data(), other.data() + other.size()); }},
        {"SetPreInfinity to loop", -0.5f, [](AnimationCurve<>& c) { c.SetPreInfinity(2); }},
        {"SetPostInfinity to ping-pong", 2.5f, [](AnimationCurve<>& c) { c.SetPostInfinity(4); }},
        {"SetPostInfinityInternal to repeat", 2.5f, [](AnimationCurve<>& c) { c.SetPostInfinityInternal(1); }},
        {"read from a stream",
         0.5f,
         [&other](AnimationCurve<>& c) {
             AnimationCurve<> source;
             source.Assign(other.data(), other.data() + other.size());
             ReadSampled(WriteSampled(source), c);
         }},
        {"read from stored bytes",
         0.5f,
         [&other](AnimationCurve<>& c) {
             AnimationCurve<> source;
             source.Assign(other.data(), other.data() + other.size());
             const std::vector<uint8_t> bytes = WriteSampled(source);
             // The call returns the position after the last byte it used, so equality with the end
             // shows that the whole form was read.
             EXPECT_EQ(c.ReadStoredForm(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
         }},
    };
    const std::vector<SamplingKey> keys = {SampleKey(0.0f, 0.0f), SampleKey(1.0f, 1.0f, 1.0f, -1.0f),
                                           SampleKey(2.0f, 0.0f)};
    for (const Edit& edit : edits)
    {
        AnimationCurve<> curve;
        curve.Assign(keys.data(), keys.data() + keys.size());
        const float before = curve.Evaluate(edit.t);
        // Fills the second cache as well; an edit that reset just one of the two would be caught
        // below.
        curve.EvaluateClamp(edit.t);
        edit.apply(curve);
        AnimationCurve<> fresh;
        // Keys and modes come from the edited curve itself, so the two curves can differ in
        // nothing but what their caches remember.
        fresh.Assign(curve.GetKeys().begin(), curve.GetKeys().end());
        fresh.SetPreInfinityInternal(curve.GetPreInfinityInternal());
        fresh.SetPostInfinityInternal(curve.GetPostInfinityInternal());
        const float after = curve.Evaluate(edit.t);
        EXPECT_TRUE(SameFloat(after, fresh.Evaluate(edit.t))) << edit.name << ": " << after;
        EXPECT_TRUE(SameFloat(curve.EvaluateClamp(edit.t), fresh.EvaluateClamp(edit.t))) << edit.name;
        // Guards the test itself: if the edit did not move the value, the comparisons above would
        // prove nothing.
        EXPECT_FALSE(SameFloat(before, after)) << edit.name << " should change the value at " << edit.t;
    }
}

// Stored bytes that do not hold the whole curve leave it as it was.
TEST(AnimationCurveSampling, StoredBytesShortOfTheCurveChangeNothing)
{
    AnimationCurve<> source;
    const std::vector<SamplingKey> keys = {SampleKey(0.0f, 1.0f), SampleKey(1.0f, 2.0f), SampleKey(2.0f, 3.0f)};
    source.Assign(keys.data(), keys.data() + keys.size());
    source.SetPostInfinity(2);
    const std::vector<uint8_t> bytes = WriteSampled(source);
    // 4 bytes of count, three keys of four floats at 16 bytes each, and 4 bytes for each of the
    // two modes: 4 + 48 + 8 = 60.
    ASSERT_EQ(bytes.size(), 60u);
    // Cuts at every length from 0 to 59, so the data ends inside the count, inside a key, between
    // keys and inside the modes.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        AnimationCurve<> curve;
        const std::vector<SamplingKey> mine = {SampleKey(5.0f, 9.0f)};
        curve.Assign(mine.data(), mine.data() + mine.size());
        EXPECT_EQ(curve.ReadStoredForm(bytes.data(), bytes.data() + cut), nullptr) << cut;
        ASSERT_EQ(curve.GetKeyCount(), 1) << cut;
        EXPECT_EQ(curve.GetKey(0).value, 9.0f);
        // The source stores 1 for its loop mode, so a 2 here shows that the modes were not taken
        // over from the cut data.
        EXPECT_EQ(curve.GetPostInfinityInternal(), 2);
    }
    // The count is the first four bytes; a negative one must be refused although the length of the
    // data is right.
    std::vector<uint8_t> negative = bytes;
    const int32_t minusOne = -1;
    std::memcpy(negative.data(), &minusOne, sizeof(minusOne));
    AnimationCurve<> curve;
    EXPECT_EQ(curve.ReadStoredForm(negative.data(), negative.data() + negative.size()), nullptr);
    AnimationCurve<> whole;
    ASSERT_EQ(whole.ReadStoredForm(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
    EXPECT_EQ(whole.GetKeyCount(), 3);
    EXPECT_EQ(whole.GetPostInfinity(), 2);
}
} // namespace

namespace
{
// The order test looks at keys in groups: a single descent anywhere, in curves of every length around
// the group size, is found; equal times and NaN times are no descent.
TEST(AnimationCurveSampling, AnyDescentInTheKeysIsFoundWherever)
{
    // Two to fourteen keys, with the descent placed at every position, covers both full groups and
    // the keys left over after them.
    for (int n = 2; n <= 14; ++n)
    {
        std::vector<SamplingKey> keys;
        for (int k = 0; k < n; ++k)
            keys.push_back(SampleKey(static_cast<float>(k), 0.0f));
        AnimationCurve<> curve;
        curve.Assign(keys.data(), keys.data() + keys.size());
        EXPECT_FALSE(curve.KeysOutOfOrder()) << n;
        for (int j = 1; j < n; ++j)
        {
            const float kept = curve.GetKey(j).time;
            // Half a second below its left neighbour and still below its right one, so the curve
            // holds exactly one descent.
            curve.GetKey(j).time = curve.GetKey(j - 1).time - 0.5f;
            EXPECT_TRUE(curve.KeysOutOfOrder()) << n << " keys, descent at " << j;
            curve.GetKey(j).time = curve.GetKey(j - 1).time;
            EXPECT_FALSE(curve.KeysOutOfOrder()) << n << " keys, equal at " << j;
            // Every comparison with NaN is false, so neither pair that contains this key counts as
            // descending.
            curve.GetKey(j).time = std::numeric_limits<float>::quiet_NaN();
            EXPECT_FALSE(curve.KeysOutOfOrder()) << n << " keys, NaN at " << j;
            // Puts the time back, so the next position is tested on ascending keys again.
            curve.GetKey(j).time = kept;
        }
    }
}
} // namespace

namespace
{
// The segment search as the rules state it: the hint's neighbourhood, then the first key later than t
// found by walking every key.
void RuleSearch(const std::vector<float>& times, int i, float t, int& lhs, int& rhs)
{
    // Works on bare times and a hint passed in, so one statement of the rules serves every key
    // type.
    const int n = static_cast<int>(times.size());
    if (i != -1 && i >= 0 && i < n)
    {
        if (times[i] < t)
        {
            for (int k = i + 1; k <= i + 3; ++k)
                if (k < n && t < times[k])
                {
                    lhs = k - 1;
                    rhs = std::min(k, n - 1);
                    return;
                }
        }
        else
        {
            // On sorted times this can differ from the walk in one case: the hinted key lies
            // exactly at t and the key after it does too. The hint then stays the left key.
            for (int k = i; k >= i - 2; --k)
                if (k >= 0 && times[k] <= t)
                {
                    lhs = k;
                    rhs = std::min(k + 1, n - 1);
                    return;
                }
        }
    }
    int u = 0;
    while (u < n && !(t < times[u]))
        ++u;
    lhs = std::max(u - 1, 0);
    rhs = std::min(u, n - 1);
}

// The number of times is always n. The step 0.125 is exact in binary, so the sums carry no
// rounding, the series from -1 meets 0 exactly, and midpoints between neighbours are exact as
// well.
std::vector<float> SearchTimes(int n, int shape, std::mt19937& random)
{
    std::vector<float> times;
    std::uniform_int_distribution<int> run(1, 3);
    float time = -1.0f;
    if (shape == 3)
    {
        // The series then starts at 0, so the first two keys compare equal but differ in sign.
        times.push_back(-0.0f);
        time = 0.0f;
    }
    while (static_cast<int>(times.size()) < n)
    {
        const int repeat = shape == 1 ? run(random) : 1;
        for (int k = 0; k < repeat && static_cast<int>(times.size()) < n; ++k)
            times.push_back(time);
        // Shape 2 never advances, which puts all keys at -1.
        if (shape != 2)
            time += 0.125f;
    }
    return times;
}

template <class T> void ExpectSearchFollowsTheRules(const char* type)
{
    const char* const shapes[] = {"ascending", "runs of equal times", "all at one time", "signed zeros first"};
    std::vector<int> counts;
    for (int n = 1; n <= 40; ++n)
        counts.push_back(n);
    // Counts at and next to 64 and 128, where a search by halving changes its number of steps.
    for (int n : {63, 64, 65, 100, 127, 128, 129})
        counts.push_back(n);
    std::mt19937 random(17);
    for (int shape = 0; shape < 4; ++shape)
        for (int n : counts)
        {
            const std::vector<float> times = SearchTimes(n, shape, random);
            std::vector<Keyframe<T>> keys;
            for (float time : times)
                keys.push_back(Keyframe<T>(time, T()));
            AnimationCurve<T> curve;
            curve.Assign(keys.data(), keys.data() + keys.size());
            // Times outside the keys, both infinities, NaN and both zeros; the loop below adds
            // each key's time and the midpoint to the next key.
            std::vector<float> probes = {times.front() - 1.0f, times.back() + 1.0f, -kSamplingInf, kSamplingInf,
                                         std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.0f};
            for (size_t k = 0; k < times.size(); ++k)
            {
                probes.push_back(times[k]);
                if (k + 1 < times.size())
                    probes.push_back(0.5f * (times[k] + times[k + 1]));
            }
            std::uniform_int_distribution<int> anyHint(-1, n);
            // -1 stands for no hint and n lies just past the last key; neither may be used to read
            // a key.
            const int hints[] = {-1, 0, n / 2, n - 1, n, anyHint(random), anyHint(random)};
            int failures = 0;
            for (int hint : hints)
                for (float t : probes)
                {
                    typename AnimationCurve<T>::Cache cache;
                    cache.index = hint;
                    // -7 can never be an answer, so a result left unwritten shows up as a
                    // mismatch.
                    int lhs = -7;
                    int rhs = -7;
                    curve.FindIndexForSampling(cache, t, lhs, rhs);
                    int wantLhs = 0;
                    int wantRhs = 0;
                    RuleSearch(times, hint, t, wantLhs, wantRhs);
                    if (lhs == wantLhs && rhs == wantRhs)
                        continue;
                    ADD_FAILURE() << type << ", " << shapes[shape] << ", " << n << " keys, hint " << hint
                                  << ", t = " << t << ": (" << lhs << ", " << rhs << ") vs (" << wantLhs << ", "
                                  << wantRhs << ")";
                    // Ends the whole run for this key type, not just the current key count.
                    if (++failures == 3)
                        return;
                }
        }
}

// The search gives the segment the rules give, for every key type, hint (none, inside, outside the keys),
// key count around the halving steps and times at, between and outside the keys.
TEST(AnimationCurveSampling, SegmentSearchFollowsTheRulesForEveryHintAndKeyCount)
{
    ExpectSearchFollowsTheRules<float>("float");
    ExpectSearchFollowsTheRules<Vector3f>("Vector3f");
    ExpectSearchFollowsTheRules<Quaternionf>("Quaternionf");
}
} // namespace
