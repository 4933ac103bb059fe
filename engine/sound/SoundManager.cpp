#include "sound/SoundManager.h"

#include "util/StartupFailure.h"
#include "sound/Music.h"
#include "sound/Sound.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <algorithm>
#include <iostream>

namespace {

int ClampVolume(int volume)
{
    return std::clamp(volume, 0, SoundManager::MAX_VOLUME);
}

template <class T>
bool IsListed(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <class T>
void Erase(std::vector<T*>& list, const T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

SoundManager::SoundManager()
{
    // A failure here shows up as a failed Mix_OpenAudio just below.
    SDL_Init(SDL_INIT_AUDIO);
    if (Mix_OpenAudio(AUDIO_FREQUENCY, AUDIO_S16LSB, AUDIO_CHANNELS, AUDIO_CHUNK_BYTES) != 0) {
        std::cout << "Unable to open audio" << std::endl;
        StartupFailure::QuitSdl();
        return;
    }
    audioOpen = true;
}

SoundManager::~SoundManager()
{
    // Each object unlists itself while it is deleted: empty the lists first.
    std::vector<Sound*> ownedSounds;
    ownedSounds.swap(sounds);
    for (Sound* sound : ownedSounds)
        delete sound;
    StopMusic();
    std::vector<Music*> ownedMusics;
    ownedMusics.swap(musics);
    for (Music* music : ownedMusics)
        delete music;
    if (audioOpen)
        Mix_CloseAudio();
}

void SoundManager::AddSound(Sound* sound)
{
    if (sound && !IsListed(sounds, sound))
        sounds.push_back(sound);
}

void SoundManager::AddMusic(Music* music)
{
    if (music && !IsListed(musics, music))
        musics.push_back(music);
}

void SoundManager::RemoveSound(Sound* sound)
{
    Erase(sounds, sound);
    delete sound;
}

void SoundManager::RemoveMusic(Music* music)
{
    Erase(musics, music);
    delete music;
}

void SoundManager::Unlist(const Sound* sound)
{
    Erase(sounds, sound);
}

void SoundManager::Unlist(const Music* music)
{
    Erase(musics, music);
}

void SoundManager::PlaySoundAt(int index, int loops)
{
    if (Sound* sound = GetSound(index))
        sound->Play(loops);
}

void SoundManager::PlayMusicAt(int index, int loops)
{
    if (Music* music = GetMusic(index))
        music->Play(loops);
}

void SoundManager::StopMusic()
{
    if (Mix_PlayingMusic() == 1)
        Mix_HaltMusic();
}

void SoundManager::SetSoundVolume(int volume)
{
    soundVolume = ClampVolume(volume);
    Mix_Volume(-1, soundVolume);
}

void SoundManager::SetMusicVolume(int volume)
{
    musicVolume = ClampVolume(volume);
    Mix_VolumeMusic(musicVolume);
}

Sound* SoundManager::GetSound(int index) const
{
    if (index < 0 || index >= GetSoundCount())
        return nullptr;
    return sounds[static_cast<size_t>(index)];
}

Music* SoundManager::GetMusic(int index) const
{
    if (index < 0 || index >= GetMusicCount())
        return nullptr;
    return musics[static_cast<size_t>(index)];
}
