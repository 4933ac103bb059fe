// The ranged values against a hand computation from the same rand() sequence.
#include "particles/RandomRange.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Records the next count values of rand() for the seed, then seeds again so the code under test
// draws the same values the test recorded.
std::vector<int> RandSequence(unsigned seed, int count)
{
    std::srand(seed);
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(std::rand());
    std::srand(seed);
    return values;
}

} // namespace

TEST(RandomRangeTest, SignedValuesFollowTheSequenceAndNeverGiveMin)
{
    struct Case {
        int min, max;
        float divisor;
    };
    // The cases mix a range crossing zero, divisors above one and a range wholly below zero.
    const Case cases[] = {{0, 30, 1.0f}, {-10, 10, 100.0f}, {0, 200, 20.0f}, {-5, -1, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " / " << c.divisor);
        // The seed depends on max, so each case reads a different sequence.
        std::vector<int> rands = RandSequence(7 + c.max, 2000);
        float smallest = 1e9f, largest = -1e9f;
        for (int r : rands) {
            float value = SignedRangeValue(c.min, c.max, c.divisor);
            // With (0, 30, 1.0), r = 29 gives 0 + 1 + 29 = 30, and r = 30 gives 0 + 1 + 0 = 1.
            ASSERT_EQ(value, static_cast<float>(c.min + 1 + r % (c.max - c.min)) / c.divisor);
            smallest = std::min(smallest, value);
            largest = std::max(largest, value);
        }
        // Over 2000 draws both ends are reached: min + 1 is the smallest value, so min itself
        // never comes out.
        EXPECT_EQ(smallest, (c.min + 1) / c.divisor);
        EXPECT_EQ(largest, c.max / c.divisor);
    }
    // The spawn range (0, 30, 1.0) of the demo's fire: 1 to 30, never 0.
    std::srand(1);
    for (int i = 0; i < 5000; ++i) {
        float value = SignedRangeValue(0, 30, 1.0f);
        ASSERT_GE(value, 1.0f);
        ASSERT_LE(value, 30.0f);
    }
}

TEST(RandomRangeTest, EqualBoundsGiveMinUndividedAndDrawNothing)
{
    // Only the first value is kept, to check afterwards that the four calls drew nothing.
    std::vector<int> rands = RandSequence(3, 1);
    // Equal bounds return min without dividing it, even by a divisor of 0.
    EXPECT_EQ(SignedRangeValue(5, 5, 0.0f), 5.0f);
    EXPECT_EQ(UnsignedRangeValue(1, 1, 1.0f), 1.0f);
    EXPECT_EQ(UnsignedRangeValue(0, 0, 0.0f), 0.0f) << "the default x and z velocity divisor of 0";
    EXPECT_EQ(LifeValue(9, 9), 9.0f);
    EXPECT_EQ(std::rand(), rands[0]) << "no rand() was used";
}

TEST(RandomRangeTest, UnsignedValuesAndLives)
{
    std::vector<int> rands = RandSequence(11, 3000);
    float smallest = 1e9f, largest = -1e9f;
    for (int i = 0; i < 1000; ++i) {
        float value = UnsignedRangeValue(0, 30, 1000.0f);
        // The unsigned range casts r to unsigned before the modulo: r % 30 = 29 gives 30 / 1000 =
        // 0.030.
        ASSERT_EQ(value, (0.0f + 1.0f + static_cast<float>(static_cast<unsigned>(rands[i]) % 30u)) / 1000.0f);
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
    }
    // A default emitter's y velocity: 0.001 to 0.030.
    EXPECT_FLOAT_EQ(smallest, 0.001f);
    EXPECT_FLOAT_EQ(largest, 0.030f);

    smallest = 1e9f, largest = -1e9f;
    // These calls continue the same sequence from its 1001st value, since the seed was set once.
    for (int i = 1000; i < 3000; ++i) {
        float life = LifeValue(1, 15);
        // Lives are not divided: min + 1 + r % (max - min), so r % 14 = 13 gives 15.
        ASSERT_EQ(life, static_cast<float>(1u + 1u + static_cast<unsigned>(rands[i]) % 14u));
        smallest = std::min(smallest, life);
        largest = std::max(largest, life);
    }
    // A life range (1, 15): 2 to 15, never 1.
    EXPECT_EQ(smallest, 2.0f);
    EXPECT_EQ(largest, 15.0f);
}
