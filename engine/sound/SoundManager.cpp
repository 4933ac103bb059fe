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
typename std::vector<std::unique_ptr<T>>::iterator Find(std::vector<std::unique_ptr<T>>& list, const T* item)
{
    return std::find_if(list.begin(), list.end(), [item](const std::unique_ptr<T>& held) { return held.get() == item; });
}

// Takes the entry out of the list and hands it over; null when not listed.
// The object's destructor looks into the list, so the entry leaves the list
// before anybody deletes it.
template <class T>
std::unique_ptr<T> TakeOut(std::vector<std::unique_ptr<T>>& list, const T* item)
{
    auto found = Find(list, item);
    if (found == list.end())
        return nullptr;
    std::unique_ptr<T> taken = std::move(*found);
    list.erase(found);
    return taken;
}

// Deletes every entry; the list is empty before the first destructor runs.
template <class T>
void DeleteAll(std::vector<std::unique_ptr<T>>& list)
{
    std::vector<std::unique_ptr<T>> owned;
    owned.swap(list);
    owned.clear();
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
    DeleteAll(sounds);
    StopMusic();
    DeleteAll(musics);
    if (audioOpen)
        Mix_CloseAudio();
}

void SoundManager::AddSound(Sound* sound)
{
    if (sound && Find(sounds, sound) == sounds.end())
        sounds.emplace_back(sound);
}

void SoundManager::AddMusic(Music* music)
{
    if (music && Find(musics, music) == musics.end())
        musics.emplace_back(music);
}

void SoundManager::RemoveSound(Sound* sound)
{
    std::unique_ptr<Sound> removed = TakeOut(sounds, sound);
    if (!removed)
        removed.reset(sound);
}

void SoundManager::RemoveMusic(Music* music)
{
    std::unique_ptr<Music> removed = TakeOut(musics, music);
    if (!removed)
        removed.reset(music);
}

// The object is already being deleted: the entry is given up, not deleted.
void SoundManager::Unlist(const Sound* sound)
{
    static_cast<void>(TakeOut(sounds, sound).release());
}

void SoundManager::Unlist(const Music* music)
{
    static_cast<void>(TakeOut(musics, music).release());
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
    return sounds[static_cast<size_t>(index)].get();
}

Music* SoundManager::GetMusic(int index) const
{
    if (index < 0 || index >= GetMusicCount())
        return nullptr;
    return musics[static_cast<size_t>(index)].get();
}
