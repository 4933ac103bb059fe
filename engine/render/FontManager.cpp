/*
 * Builds fonts into a vector that owns them and maps the 1-based numbers callers use onto it,
 * falling back to the newest font.
 */
#include "render/FontManager.h"

#include "core/Managers.h"
#include "render/Font.h"

#include <iostream>

FontManager::FontManager() = default;

FontManager::~FontManager() = default;

void FontManager::LoadFont(const char* fileName)
{
    auto font = std::make_unique<Font>();
    // A null name prints as an empty one.
    std::cout << "Loading Font: " << (fileName ? fileName : "") << std::endl;
    font->Build(fileName);
    fonts.push_back(std::move(font));
}

Font* FontManager::GetFont(unsigned number) const
{
    if (fonts.empty())
        return nullptr;
    // With two fonts loaded, GetFont(3) and GetFont(0) both give fonts[1].
    if (number == 0 || number > fonts.size())
        return fonts.back().get();
    return fonts[number - 1].get();
}

Font* DefaultFont()
{
    return Managers::fontManager ? Managers::fontManager->GetFont(1) : nullptr;
}
