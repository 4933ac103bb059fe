/*
 * Compares the RGB pixels a test drew with a PNG reference read back through ReadPictureFile, or
 * stores them as that reference when MORVA_WRITE_REFERENCES names the picture.
 * MatchesReferencePicture chooses between storing and comparing; MatchesPictureFile checks the
 * sizes, counts pixels whose largest channel difference exceeds the tolerance, and on failure
 * writes the drawn picture and a diff picture under picture-diffs in the build directory. Alpha is
 * never written or compared.
 */
#include "PictureCompare.h"

#include "PictureFile.h"
#include "render/image/PngWriter.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const char* const MAKE_SCRIPT = "tests/data/pictures/make_references.sh";

// Whether MORVA_WRITE_REFERENCES asks for this reference to be stored.
bool WriteWanted(const std::string& name)
{
    // Names are split on whitespace; unset or empty means compare. For the name "water", both
    // "all" and "sky water" return true.
    const char* wanted = std::getenv("MORVA_WRITE_REFERENCES");
    if (!wanted || !*wanted)
        return false;
    std::istringstream names(wanted);
    std::string one;
    while (names >> one)
        if (one == "all" || one == name)
            return true;
    return false;
}

std::string DiffFolder()
{
    fs::path folder = fs::path(MORVA_BUILD_DIR) / "picture-diffs";
    std::error_code ignored;
    // Errors are ignored here; a folder that cannot be made shows up as a failed write, reported
    // in the message.
    fs::create_directories(folder, ignored);
    return folder.string();
}

bool WriteRgb(const std::string& path, int width, int height, const std::vector<GlWindow::Rgba>& pixels,
              std::string& message)
{
    // Three channels per pixel go to WritePng, so alpha is dropped.
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    for (const GlWindow::Rgba& p : pixels) {
        rgb.push_back(p.r);
        rgb.push_back(p.g);
        rgb.push_back(p.b);
    }
    return WritePng(path, width, height, 3, rgb.data(), message);
}

// Writes what was drawn beside the build; returns its path, or why not.
std::string KeepDrawn(const std::string& name, int width, int height, const std::vector<GlWindow::Rgba>& drawn)
{
    std::string path = DiffFolder() + "/" + name + "-drawn.png", message;
    // The reason stands in place of the path, so a failed write does not hide the comparison's own
    // failure.
    if (!WriteRgb(path, width, height, drawn, message))
        return "(not written: " + message + ")";
    return path;
}

int MaxChannelDifference(const GlWindow::Rgba& a, const GlWindow::Rgba& b)
{
    // The largest of the three channel gaps: (10, 200, 30) against (12, 190, 30) gives 10.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

} // namespace

std::string ReferencePicturePath(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/pictures/" + name + ".png";
}

testing::AssertionResult MatchesReferencePicture(const std::string& name, int width, int height,
                                                 const std::vector<GlWindow::Rgba>& drawn,
                                                 PictureTolerance tolerance)
{
    const std::string reference = ReferencePicturePath(name);
    if (WriteWanted(name)) {
        std::string message;
        // The length is checked before writing, so a vector of the wrong size is never stored as a
        // reference; width <= 0 also turns away a 0 x 0 picture.
        if (drawn.size() != static_cast<size_t>(width) * height || width <= 0
            || !WriteRgb(reference, width, height, drawn, message))
            return testing::AssertionFailure() << "cannot store the reference " << reference << ": " << message;
        std::cout << "stored " << reference << std::endl;
        return testing::AssertionSuccess();
    }
    return MatchesPictureFile(reference, name, width, height, drawn, tolerance);
}

testing::AssertionResult MatchesPictureFile(const std::string& reference, const std::string& name, int width,
                                            int height, const std::vector<GlWindow::Rgba>& drawn,
                                            PictureTolerance tolerance)
{
    // Checked first because the loop indexes stored.pixels with the drawn vector's index; this
    // check and the dimension check below together keep both in range.
    if (drawn.size() != static_cast<size_t>(width) * height || width <= 0)
        return testing::AssertionFailure() << "the drawn picture holds " << drawn.size() << " pixels, not " << width
                                           << " x " << height;
    PictureFile stored;
    if (!ReadPictureFile(reference, stored))
        return testing::AssertionFailure()
               << "no reference picture " << reference << "; make it with " << MAKE_SCRIPT << " " << name
               << " and look at it before committing it. Drawn: " << KeepDrawn(name, width, height, drawn);
    if (stored.width != width || stored.height != height)
        return testing::AssertionFailure() << "the reference " << reference << " is " << stored.width << " x "
                                           << stored.height << ", the picture drawn " << width << " x " << height
                                           << ". Drawn: " << KeepDrawn(name, width, height, drawn);

    // first starts past the end so std::min finds the lowest differing index; it is printed only
    // when some pixel differs.
    size_t differing = 0, first = drawn.size();
    int largest = 0;
    std::vector<GlWindow::Rgba> diff(drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        const GlWindow::Rgba& want = stored.pixels[i];
        const int difference = MaxChannelDifference(drawn[i], want);
        largest = std::max(largest, difference);
        // A dimmed grey of the reference, at most 63: white gives (765 + 1530 + 255) / 40 = 63.
        const uint8_t grey = static_cast<uint8_t>((want.r * 3 + want.g * 6 + want.b) / 40);
        if (difference > tolerance.channel) {
            ++differing;
            first = std::min(first, i);
            diff[i] = GlWindow::Rgba{255, 0, 0, 255};
        } else if (difference > 0) {
            // Differences within tolerance show in blue, 32 steps per unit above 128: 1 gives 160,
            // 3 gives 224, 4 or more clamp to 255.
            diff[i] = GlWindow::Rgba{grey, grey, static_cast<uint8_t>(std::min(255, 128 + 32 * difference)), 255};
        } else {
            diff[i] = GlWindow::Rgba{grey, grey, grey, 255};
        }
    }
    // Truncated: share 0.001 allows 10 of 10000 pixels but none of 999.
    const size_t allowed = static_cast<size_t>(tolerance.share * static_cast<double>(drawn.size()));
    if (differing <= allowed)
        return testing::AssertionSuccess();

    std::string diffPath = DiffFolder() + "/" + name + "-diff.png", message;
    if (!WriteRgb(diffPath, width, height, diff, message))
        diffPath = "(not written: " + message + ")";
    return testing::AssertionFailure() << differing << " of " << drawn.size() << " pixels differ from " << reference
                                       << " by more than " << tolerance.channel << " (" << allowed
                                       << " allowed), the first at (" << first % width << ", " << first / width
                                       << "), the largest difference " << largest
                                       << ". Drawn: " << KeepDrawn(name, width, height, drawn)
                                       << ", differences: " << diffPath;
}

// The file's own width and height are used, so a file of the wrong size fails against the
// reference's dimensions.
testing::AssertionResult MatchesReferencePicture(const std::string& name, const std::string& drawnFile,
                                                 PictureTolerance tolerance)
{
    PictureFile drawn;
    if (!ReadPictureFile(drawnFile, drawn))
        return testing::AssertionFailure() << "cannot read the picture " << drawnFile;
    return MatchesReferencePicture(name, drawn.width, drawn.height, drawn.pixels, tolerance);
}
