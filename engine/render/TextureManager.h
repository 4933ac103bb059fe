#pragma once

#include <vector>

class Texture;

// Lists every uploaded Texture, without owning them.
class TextureManager {
public:
    TextureManager() = default;
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // Appends the texture unless one with the same GL texture name is listed.
    void Add(Texture* texture);
    // Takes the last entry with the same GL texture name out of the list (the
    // list's last entry fills its place) and deletes the given texture. A
    // texture that is not listed is neither touched nor deleted.
    void Remove(Texture* texture);
    // Takes this very object out of the list without deleting it; used by a
    // texture that is being deleted by its owner.
    void Unlist(const Texture* texture);

    int GetCount() const { return static_cast<int>(textures.size()); }
    Texture* GetTexture(int index) const;

private:
    std::vector<Texture*> textures;
};
