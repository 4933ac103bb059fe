#pragma once

#include <SDL/SDL_mixer.h>
#include <string>

// One piece of music, streamed from its file; only one piece plays at a time.
// Once loaded it registers itself with the SoundManager of the registry, which
// owns it from then on.
class Music {
public:
    // Loads the file unless the name is empty.
    explicit Music(const std::string& fileName = std::string());
    // Halts whatever music plays (this piece or another), frees the piece and
    // leaves the SoundManager's list.
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // On failure prints "Failed to load music " and the name and keeps what
    // it had; returns success.
    bool Load(const std::string& fileName);
    // Halts the playing piece, then plays this one; loops as Mix_PlayMusic
    // (-1 for ever). Nothing when not loaded.
    void Play(int loops);
    // When loaded: halts the music, frees the piece and has the SoundManager
    // delete the object (RemoveMusic). Without a SoundManager the object stays
    // with its creator. Nothing when not loaded.
    void Unload();

    bool IsLoaded() const { return music != nullptr; }
    const std::string& GetFileName() const { return fileName; }

private:
    Mix_Music* music = nullptr;
    std::string fileName;
};
