#include "sound/Sound.h"

#include "core/Managers.h"
#include "sound/SoundManager.h"

#include <SDL/SDL.h>
#include <iostream>

Sound::Sound(const std::string& name)
    : fileName(name)
{
    if (!name.empty())
        Load(name);
}

Sound::~Sound()
{
    if (Managers::soundManager)
        Managers::soundManager->Unlist(this);
    if (chunk)
        Mix_FreeChunk(chunk);
}

bool Sound::Load(const std::string& name)
{
    // SDL_mixer closes the stream (freesrc 1), also when it fails; a null
    // stream fails with SDL's message.
    Mix_Chunk* loaded = Mix_LoadWAV_RW(SDL_RWFromFile(name.c_str(), "rb"), 1);
    if (!loaded) {
        std::cout << "Failed to load sound: " << name << std::endl;
        return false;
    }
    if (chunk)
        Mix_FreeChunk(chunk);
    chunk = loaded;
    fileName = name;
    if (Managers::soundManager)
        Managers::soundManager->AddSound(this);
    return true;
}

void Sound::Play(int loops)
{
    if (!chunk)
        return;
    if (Mix_PlayChannelTimed(-1, chunk, loops, -1) == -1)
        std::cout << "Failed to play sound " << fileName << " " << SDL_GetError() << std::endl;
}

void Sound::Unload()
{
    // The manager deletes this object: nothing may touch it afterwards.
    if (Managers::soundManager) {
        Managers::soundManager->RemoveSound(this);
        return;
    }
    // Without a manager nobody can have registered it: its creator keeps it.
    if (chunk) {
        Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
}
