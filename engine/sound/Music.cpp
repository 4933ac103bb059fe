#include "sound/Music.h"

#include "core/Managers.h"
#include "sound/SoundManager.h"

#include <iostream>

Music::Music(const std::string& name)
    : fileName(name)
{
    if (!name.empty())
        Load(name);
}

Music::~Music()
{
    if (Managers::soundManager)
        Managers::soundManager->Unlist(this);
    SoundManager::StopMusic();
    if (music)
        Mix_FreeMusic(music);
}

bool Music::Load(const std::string& name)
{
    // The mixer reads a piece without an open device too, but could never
    // play it: without a device loading fails like for a sound.
    Mix_Music* loaded = Mix_QuerySpec(nullptr, nullptr, nullptr) ? Mix_LoadMUS(name.c_str()) : nullptr;
    if (!loaded) {
        std::cout << "Failed to load music " << name << std::endl;
        return false;
    }
    if (music) {
        SoundManager::StopMusic();
        Mix_FreeMusic(music);
    }
    music = loaded;
    fileName = name;
    if (Managers::soundManager)
        Managers::soundManager->AddMusic(this);
    return true;
}

void Music::Play(int loops)
{
    if (!music)
        return;
    SoundManager::StopMusic();
    Mix_PlayMusic(music, loops);
}

void Music::Unload()
{
    if (!music)
        return;
    SoundManager::StopMusic();
    Mix_FreeMusic(music);
    music = nullptr;
    // The manager deletes this object: nothing may touch it afterwards.
    // Without a manager nobody can have registered it: its creator keeps it.
    if (Managers::soundManager)
        Managers::soundManager->RemoveMusic(this);
}
