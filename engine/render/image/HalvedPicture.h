#pragma once

#include "Picture.h"

// The next smaller mip level of a plain picture (PICTURE_RGB or PICTURE_RGBA,
// rows packed without gaps): max(width / 2, 1) x max(height / 2, 1) pixels,
// each the rounded mean of the source pixels it covers. Pixel i of a side
// covers source pixels 2i and 2i + 1; on a side of odd length the last one
// also takes the pixel left over, and on a side of 1 the one pixel stays, so
// every source pixel counts and none outside the picture is read. A picture
// whose pixels are fewer than its size claims, or that is compressed or
// empty, gives an empty picture.
Picture HalvedPicture(const Picture& picture);
