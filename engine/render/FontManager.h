#pragma once

#include <memory>
#include <vector>

class Font;

// Loads and hands out the bitmap fonts, numbered from 1 in load order.
class FontManager {
public:
    FontManager();
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Prints "Loading Font: " and the name, builds the font and appends it.
    void LoadFont(const char* fileName);
    // Font `number` (1 = first loaded); 0 or a number above the count gives
    // the last loaded font; null while none is loaded.
    Font* GetFont(unsigned number) const;
    unsigned GetCount() const { return static_cast<unsigned>(fonts.size()); }

private:
    std::vector<std::unique_ptr<Font>> fonts;
};

// Font 1 of the registry's FontManager, which the engine loads at start-up and
// prints its texts with; null without a font manager or a loaded font.
Font* DefaultFont();
