/*
 * Counts the holders of shared textures in a map keyed by file name and anisotropy flag. Acquire
 * looks the key up and either counts one more holder or loads and stores a new entry. Release
 * finds the entry by its texture name instead.
 */
#include "render/TextureCache.h"

#include "core/Managers.h"
#include "render/GraphicsCore.h"
#include "render/TextureFile.h"

#include <iostream>

TextureCache::TextureCache(Loader loader)
    : loader(loader ? loader : LoadTextureFile)
{
}

TextureCache::~TextureCache()
{
    for (const auto& entry : entries)
        glDeleteTextures(1, &entry.second.texture);
}

GLuint TextureCache::Acquire(const std::string& fileName, bool anisotropy)
{
    Key key(fileName, anisotropy);
    auto found = entries.find(key);
    if (found != entries.end()) {
        ++found->second.holders;
        return found->second.texture;
    }
    GLuint texture = loader(fileName.c_str(), anisotropy);
    if (texture != 0)
        entries.emplace(key, Entry{texture, 1});
    return texture;
}

GLuint TextureCache::Acquire(const std::string& fileName)
{
    bool anisotropy = Managers::graphicsCore && Managers::graphicsCore->IsAnisotropyEnabled();
    return Acquire(fileName, anisotropy);
}

void TextureCache::Release(GLuint texture)
{
    if (texture == 0)
        return;
    // A linear scan, because the map is keyed by name and not by texture. Example: two Acquires of
    // ("a.png", false) give 2 holders, and the second Release deletes the texture.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->second.texture != texture)
            continue;
        if (--it->second.holders == 0) {
            glDeleteTextures(1, &texture);
            entries.erase(it);
        }
        return;
    }
    std::cerr << "Texture cache: texture " << texture << " is not held; nothing released" << std::endl;
}

int TextureCache::HolderCount(GLuint texture) const
{
    for (const auto& entry : entries)
        if (entry.second.texture == texture)
            return entry.second.holders;
    return 0;
}
