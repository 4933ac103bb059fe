#pragma once

// Helpers for the shape tests: a chi-square check of counts per cell.

#include "effects/EmitterShape.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

// Pearson's statistic of `counts` against the chances `shares` (which need
// not add up to 1: they are scaled to the total count).
inline double ChiSquare(const std::vector<int>& counts, const std::vector<double>& shares)
{
    const double n = std::accumulate(counts.begin(), counts.end(), 0.0);
    const double whole = std::accumulate(shares.begin(), shares.end(), 0.0);
    double sum = 0.0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double expected = n * shares[i] / whole;
        sum += (counts[i] - expected) * (counts[i] - expected) / expected;
    }
    return sum;
}

// A bound that a fair sample over `cells` cells exceeds far less often than
// once in a hundred thousand: the mean of the distribution plus seven of its
// standard deviations. The samples come from a fixed seed, so the outcome is
// the same on every run.
inline double ChiSquareBound(std::size_t cells)
{
    const double freedom = static_cast<double>(cells) - 1.0;
    return freedom + 7.0 * std::sqrt(2.0 * freedom);
}

// The cell of a start point (its offset from the shape's centre and its
// direction), or -1 for one outside every cell.
using CellOf = std::function<int(const Vector3& offset, const Vector3& direction)>;

struct CellCounts {
    std::vector<int> counts;
    // Start points that fell in no cell.
    int outside = 0;
};

// Counts `samples` start points of `shape` per cell, at a fixed seed.
inline CellCounts CountCells(const EmitterShape& shape, std::size_t cells, const CellOf& cellOf, int samples = 16000)
{
    EffectRandom random(7, 1);
    CellCounts result;
    result.counts.assign(cells, 0);
    for (int i = 0; i < samples; ++i) {
        const ShapeSample s = SampleShape(shape, random);
        const int cell = cellOf(s.position - shape.center, s.direction);
        if (cell >= 0 && static_cast<std::size_t>(cell) < cells)
            ++result.counts[static_cast<std::size_t>(cell)];
        else
            ++result.outside;
    }
    return result;
}

// The band (0..bands-1) of a value in [0, 1]; 1 itself falls in the last.
inline int Band(double value, int bands)
{
    const int band = static_cast<int>(std::floor(value * bands));
    return band < 0 ? -1 : (band >= bands ? (value <= 1.0 + 1e-6 ? bands - 1 : -1) : band);
}

// The sector (0..sectors-1) of the azimuth of (x, z) around the y axis.
inline int Sector(double x, double z, int sectors)
{
    const double turn = (std::atan2(z, x) + M_PI) / (2.0 * M_PI);
    return std::min(Band(turn, sectors), sectors - 1);
}
