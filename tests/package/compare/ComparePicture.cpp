// Compares a PNG a program saved with its reference picture, as the picture
// tests do, for the tests that are scripts:
//   compare_picture NAME FILE CHANNEL SHARE
// Exit status 0 when FILE matches tests/data/pictures/NAME.png (or was stored
// as it, with MORVA_WRITE_REFERENCES), 1 with the reason on stdout otherwise.
#include "PictureCompare.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: compare_picture NAME FILE CHANNEL SHARE" << std::endl;
        return 2;
    }
    PictureTolerance tolerance;
    tolerance.channel = std::atoi(argv[3]);
    tolerance.share = std::atof(argv[4]);
    testing::AssertionResult result = MatchesReferencePicture(argv[1], argv[2], tolerance);
    std::cout << argv[1] << ": " << (result ? "matches" : "differs") << " " << result.message() << std::endl;
    return result ? 0 : 1;
}
