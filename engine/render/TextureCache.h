#pragma once

#include <GL/glew.h>
#include <map>
#include <string>
#include <utility>

// Shares one GL texture between the callers that load the same picture file
// with the same anisotropy setting. Each Acquire of a held picture hands out
// the same texture name and counts one more holder; each Release counts one
// less, and the last one deletes the texture. Opt-in: Utils::LoadTexture
// itself still makes a new texture on every call.
//
// Files are told apart by the exact string of their name: "a.png" and
// "./a.png" are two entries with two textures.
class TextureCache {
public:
    // Loads a picture into a new texture, left bound; 0 on failure.
    typedef GLuint (*Loader)(const char* fileName, bool anisotropy);

    // `loader` makes the textures (the engine's picture loading by default).
    explicit TextureCache(Loader loader = nullptr);
    // Deletes the textures still held. Destroy it while the GL context it
    // loaded in is current, or those textures go with the context.
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of `fileName` loaded with or without the largest anisotropy
    // the driver offers: the held one when there is one, else a newly loaded
    // one. 0 when the picture cannot be loaded (after the loader's message);
    // nothing is held then, and the next call tries the file again. Needs a
    // current GL context.
    GLuint Acquire(const std::string& fileName, bool anisotropy);
    // As above with the graphics core's anisotropy setting, as LoadTexture
    // reads it.
    GLuint Acquire(const std::string& fileName);

    // One holder less of `texture`; the last one deletes it. A texture the
    // cache does not hold (never acquired, or released by all its holders)
    // changes nothing and is reported on stderr. 0, the result of a failed
    // Acquire, is ignored.
    void Release(GLuint texture);

    // The number of holders of `texture`; 0 when the cache does not hold it.
    int HolderCount(GLuint texture) const;
    // The number of textures held.
    int GetSize() const { return static_cast<int>(entries.size()); }

private:
    struct Entry {
        GLuint texture;
        int holders;
    };
    typedef std::pair<std::string, bool> Key;

    Loader loader;
    std::map<Key, Entry> entries;
};
