#pragma once

#include "HeightGrid.h"

class EngineModel;
struct Picture;

// Height grids for COLLIDER_HEIGHT_GRID from pictures and models. Every
// builder takes the rectangle the grid covers on the ground, from (minX,
// minZ), `width` along x and `depth` along z; a builder that cannot make a
// grid gives one that is not valid (HeightGrid::IsValid), which collides with
// nothing.

// One sample per pixel: the picture's left column at minX, its top row at
// minZ (the picture seen from above, x to the right and z down the picture).
// A pixel's grey (the mean of its red, green and blue) of 0 is `lowest`, 255
// is `highest`, linearly between. Needs a plain picture of 3 or 4 components
// at least 2 x 2 pixels; compressed pictures give no grid.
HeightGrid HeightGridFromPicture(const Picture& picture, float minX, float minZ, float width, float depth,
                                 float lowest, float highest);

// The same from a picture file, read through the engine's picture loading
// (any format textures are read from); a file that cannot be read prints one
// line on stderr and gives no grid.
HeightGrid HeightGridFromPictureFile(const char* fileName, float minX, float minZ, float width, float depth,
                                     float lowest, float highest);

// `columns` x `rows` samples of the ground of an engine model, in the model's
// own space as it is drawn: each sample is the highest point of the model's
// faces straight above or below it (looking down onto the model, as a
// falling particle meets it). A sample with no face above or below it is
// `missing`. Columns and rows below 2 give no grid; more than 4096 count as
// 4096.
HeightGrid HeightGridFromEngineModel(const EngineModel& model, int columns, int rows, float minX, float minZ,
                                     float width, float depth, float missing);
