#pragma once

#include <SDL/SDL_mixer.h>
#include <string>

// A short sound effect, played on any free mixer channel. Once loaded it
// registers itself with the SoundManager of the registry, which owns it from
// then on; an unloaded sound belongs to whoever created it.
class Sound {
public:
    // Loads the file unless the name is empty.
    explicit Sound(const std::string& fileName = std::string());
    // Frees the chunk and leaves the SoundManager's list.
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Reads the whole file into a chunk. On failure prints "Failed to load
    // sound: " and the name and keeps what it had; returns success.
    bool Load(const std::string& fileName);
    // loops: 0 plays once, -1 for ever. Nothing without a chunk.
    void Play(int loops);
    // RemoveSound of itself: the SoundManager deletes the object, registered
    // or not. Without a SoundManager only the chunk is freed and the object
    // stays with its creator.
    void Unload();

    bool IsLoaded() const { return chunk != nullptr; }
    const std::string& GetFileName() const { return fileName; }

private:
    Mix_Chunk* chunk = nullptr;
    std::string fileName;
};
