/*
 * Keeps a flat list of Texture pointers, matched by GL texture name. Add and Remove compare names,
 * while Unlist compares the pointer itself and drops every copy of it. GetTexture bounds-checks
 * the index.
 */
#include "render/TextureManager.h"

#include "render/Texture.h"

#include <algorithm>

void TextureManager::Add(Texture* texture)
{
    if (!texture)
        return;
    for (const Texture* listed : textures)
        if (listed->GetTextureName() == texture->GetTextureName())
            return;
    textures.push_back(texture);
}

void TextureManager::Remove(Texture* texture)
{
    if (!texture)
        return;
    int found = -1;
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i]->GetTextureName() == texture->GetTextureName())
            found = static_cast<int>(i);
    if (found < 0)
        return;
    // Swap-with-last removal does not keep the order, so indices from GetTexture can change after
    // a Remove.
    textures[static_cast<size_t>(found)] = textures.back();
    textures.pop_back();
    delete texture;
}

void TextureManager::Unlist(const Texture* texture)
{
    textures.erase(std::remove(textures.begin(), textures.end(), texture), textures.end());
}

Texture* TextureManager::GetTexture(int index) const
{
    if (index < 0 || index >= static_cast<int>(textures.size()))
        return nullptr;
    return textures[static_cast<size_t>(index)];
}
