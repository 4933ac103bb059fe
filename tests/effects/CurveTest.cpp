#include "effects/Curve.h"
#include "effects/Gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Evaluate at each t, and EvaluateMany over all of them, must agree bit for
// bit: the simulation uses the second, tests and tools the first.
std::vector<float> Both(const Curve& curve, const std::vector<float>& times)
{
    std::vector<float> many(times.size());
    curve.EvaluateMany(times.data(), many.data(), static_cast<int>(times.size()));
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(many[i], curve.Evaluate(times[i])) << "t = " << times[i];
    return many;
}

TEST(Curve, ExactAtKeysLinearBetweenFlatOutside)
{
    // Values that do not divide evenly, so that a key reached through a
    // slope rather than taken as it is would be off in the last bits.
    Curve curve({{0.0f, 0.3f}, {0.3f, 1.7f}, {0.7f, -0.1f}, {1.0f, 0.9f}});
    std::vector<float> at = Both(curve, {0.0f, 0.3f, 0.7f, 1.0f});
    EXPECT_EQ(at, (std::vector<float>{0.3f, 1.7f, -0.1f, 0.9f}));

    std::vector<float> between = Both(curve, {0.15f, 0.5f, 0.85f, -2.0f, 3.0f});
    EXPECT_NEAR(between[0], 1.0f, 1e-6f);
    EXPECT_NEAR(between[1], 0.8f, 1e-6f);
    EXPECT_NEAR(between[2], 0.4f, 1e-6f);
    EXPECT_EQ(between[3], 0.3f);
    EXPECT_EQ(between[4], 0.9f);
}

TEST(Curve, OneKeyIsConstantNoKeyIsOne)
{
    const std::vector<float> times{-1.0f, 0.0f, 0.4f, 1.0f, 7.0f};
    EXPECT_EQ(Both(Curve(2.5f), times), std::vector<float>(times.size(), 2.5f));
    Curve late;
    late.AddKey(0.8f, -3.0f);
    EXPECT_EQ(Both(late, times), std::vector<float>(times.size(), -3.0f));
    EXPECT_EQ(Both(Curve(), times), std::vector<float>(times.size(), 1.0f));
}

TEST(Curve, KeysOutOfOrderAreSortedAndSameTimeMakesAStep)
{
    Curve shuffled;
    shuffled.AddKey(1.0f, 4.0f);
    shuffled.AddKey(0.0f, 0.0f);
    shuffled.AddKey(0.5f, 1.0f);
    EXPECT_EQ(Both(shuffled, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}),
              (std::vector<float>{0.0f, 0.5f, 1.0f, 2.5f, 4.0f}));

    // Two keys at 0.5: the first ends the ramp, the second holds from 0.5 on.
    Curve step({{0.0f, 0.0f}, {0.5f, 1.0f}, {0.5f, 5.0f}, {1.0f, 5.0f}});
    std::vector<float> v = Both(step, {0.25f, std::nextafter(0.5f, 0.0f), 0.5f, 0.75f});
    EXPECT_NEAR(v[0], 0.5f, 1e-6f);
    EXPECT_NEAR(v[1], 1.0f, 1e-6f);
    EXPECT_EQ(v[2], 5.0f);
    EXPECT_EQ(v[3], 5.0f);
}

TEST(Curve, OddKeysAndTimesStayFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A key with no time is dropped; keys too close for their rise to fit in
    // a float become a step instead of an infinite slope.
    Curve curve({{nan, 100.0f}, {0.0f, 0.0f}, {0.5f, -3.0e38f}, {std::nextafter(0.5f, 1.0f), 3.0e38f}});
    EXPECT_EQ(curve.KeyCount(), 3);
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        EXPECT_TRUE(std::isfinite(curve.Evaluate(t))) << t;
    EXPECT_EQ(curve.Evaluate(nan), 0.0f);
}

TEST(Gradient, ColourAndAlphaKeysInterpolateApartEmptyIsWhite)
{
    Gradient gradient;
    gradient.AddColorKey(0.0f, 1.0f, 0.0f, 0.2f);
    gradient.AddColorKey(1.0f, 0.0f, 1.0f, 0.2f);
    gradient.AddAlphaKey(0.5f, 1.0f);
    gradient.AddAlphaKey(1.0f, 0.0f);

    EffectColor start = gradient.Evaluate(0.0f);
    EXPECT_EQ(start.r, 1.0f);
    EXPECT_EQ(start.g, 0.0f);
    EXPECT_EQ(start.b, 0.2f);
    EXPECT_EQ(start.a, 1.0f);
    EffectColor late = gradient.Evaluate(0.75f);
    EXPECT_NEAR(late.r, 0.25f, 1e-6f);
    EXPECT_NEAR(late.g, 0.75f, 1e-6f);
    EXPECT_NEAR(late.a, 0.5f, 1e-6f);

    const float t[3] = {0.0f, 0.75f, 1.0f};
    float r[3], g[3], b[3], a[3];
    gradient.EvaluateMany(t, r, g, b, a, 3);
    EXPECT_EQ(r[1], late.r);
    EXPECT_EQ(g[1], late.g);
    EXPECT_EQ(a[1], late.a);
    EXPECT_EQ(a[2], 0.0f);

    EffectColor white = Gradient().Evaluate(0.3f);
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
}


// The colour channels are evaluated together, one pass per key; each must
// still agree bit for bit with its own evaluation, over enough values to run
// through the vector loops, with steps, keys out of order and odd times.
TEST(Gradient, ManyValuesAgreeWithEvaluateChannelByChannel)
{
    Gradient gradient;
    gradient.AddColorKey(0.6f, 0.2f, 0.9f, 0.1f);
    gradient.AddColorKey(0.1f, 1.0f, 0.0f, 0.5f);
    gradient.AddColorKey(0.6f, 0.7f, 0.3f, 1.0f);
    gradient.AddColorKey(0.9f, 0.0f, 1.0f, 0.25f);
    gradient.AddAlphaKey(0.3f, 1.0f);
    gradient.AddAlphaKey(1.0f, 0.0f);
    std::vector<float> t;
    for (int i = 0; i <= 140; ++i)
        t.push_back(-0.2f + 0.01f * i);
    t.push_back(std::numeric_limits<float>::quiet_NaN());
    t.push_back(std::numeric_limits<float>::infinity());
    // The three curves below meet no not-a-number (finite times only).
    const std::vector<float> finite(t.begin(), t.end() - 2);
    const int n = static_cast<int>(t.size());
    std::vector<float> r(n), g(n), b(n), a(n);
    gradient.EvaluateMany(t.data(), r.data(), g.data(), b.data(), a.data(), n);
    // Bits, so that a not-a-number (past the last key at an infinite t)
    // counts as equal to itself.
    auto bits = [](float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    for (int i = 0; i < n; ++i) {
        const EffectColor c = gradient.Evaluate(t[i]);
        ASSERT_EQ(bits(r[i]), bits(c.r)) << "t = " << t[i];
        ASSERT_EQ(bits(g[i]), bits(c.g)) << "t = " << t[i];
        ASSERT_EQ(bits(b[i]), bits(c.b)) << "t = " << t[i];
        ASSERT_EQ(bits(a[i]), bits(c.a)) << "t = " << t[i];
    }

    // Three curves whose keys are not at the same times: each on its own.
    const Curve x({{0.2f, 1.0f}, {0.8f, 3.0f}}), y({{0.5f, -1.0f}}), z({{0.0f, 0.0f}, {0.4f, 2.0f}, {1.0f, 0.0f}});
    const int m = static_cast<int>(finite.size());
    std::vector<float> outX(m), outY(m), outZ(m);
    Curve::EvaluateThree(x, y, z, finite.data(), outX.data(), outY.data(), outZ.data(), m);
    EXPECT_EQ(outX, Both(x, finite));
    EXPECT_EQ(outY, Both(y, finite));
    EXPECT_EQ(outZ, Both(z, finite));
}

}
