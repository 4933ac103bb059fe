#pragma once

#include "GlWindow.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Compares a drawn picture with a committed reference PNG,
// tests/data/pictures/<name>.png.
//
// A pixel differs when any of its red, green and blue values is more than
// `channel` away from the reference's; the picture matches while at most
// `share` of its pixels differ (0.001: one in a thousand). Alpha is ignored.
struct PictureTolerance {
    int channel = 0;
    double share = 0.0;
};

// On a mismatch (or a picture of another size) the failure names the counts
// and two files it writes under <build>/picture-diffs/: <name>-drawn.png,
// what was drawn, and <name>-diff.png, the reference dimmed to grey with the
// differing pixels in red and the smaller differences, amplified, in blue. A
// missing reference fails with how to make it.
//
// With MORVA_WRITE_REFERENCES set (to "all" or a list of names separated by
// spaces), the drawn picture is stored as the reference instead and nothing
// is compared: tests/data/pictures/make_references.sh does that on purpose.
testing::AssertionResult MatchesReferencePicture(const std::string& name, int width, int height,
                                                 const std::vector<GlWindow::Rgba>& drawn,
                                                 PictureTolerance tolerance);

// The same for a PNG file a program saved.
testing::AssertionResult MatchesReferencePicture(const std::string& name, const std::string& drawnFile,
                                                 PictureTolerance tolerance);

// The comparison alone, with the reference file given; `name` names the
// files written on a mismatch.
testing::AssertionResult MatchesPictureFile(const std::string& referencePath, const std::string& name, int width,
                                            int height, const std::vector<GlWindow::Rgba>& drawn,
                                            PictureTolerance tolerance);

// Where the references live.
std::string ReferencePicturePath(const std::string& name);
