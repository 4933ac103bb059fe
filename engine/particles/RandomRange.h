#pragma once

// Random values of the particle systems, drawn with the C library's rand().
// For min == max each gives min itself, undivided; otherwise min + 1 + a
// remainder of rand(), so min itself is never produced.

// (min + 1 + rand() % (max - min)) / divisor, with a signed remainder.
float SignedRangeValue(int min, int max, float divisor);
// (min + 1 + rand() mod (max - min)) / divisor in unsigned arithmetic, the sum
// formed in floating point.
float UnsignedRangeValue(unsigned min, unsigned max, float divisor);
// min + 1 + rand() mod (max - min) in unsigned arithmetic, not divided.
float LifeValue(unsigned min, unsigned max);
