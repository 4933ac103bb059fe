#pragma once

#include <memory>
#include <vector>

class Sound;
class Music;

// Opens the audio device and owns every Sound and Music that registered
// itself. Sounds and musics are numbered by registration order from 0.
class SoundManager {
public:
    static constexpr int AUDIO_FREQUENCY = 22050;
    static constexpr int AUDIO_CHANNELS = 2;
    static constexpr int AUDIO_CHUNK_BYTES = 4096;
    static constexpr int MAX_VOLUME = 128;

    // Opens audio at 22050 Hz, signed 16-bit little-endian, stereo, 4096-byte
    // chunks. Without a usable device it prints "Unable to open audio" and
    // shuts SDL down; the object exists all the same and loads then fail.
    SoundManager();
    // Deletes every sound, stops the music, deletes every music, closes audio.
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Take ownership; null and an object already listed are ignored.
    void AddSound(Sound* sound);
    void AddMusic(Music* music);
    // Take the object out of its list when listed, then delete it in any case
    // (an object that was not listed is taken over and deleted).
    void RemoveSound(Sound* sound);
    void RemoveMusic(Music* music);
    // Take the object out of its list and give up its ownership without
    // deleting it; used by an object that is being deleted by somebody else.
    void Unlist(const Sound* sound);
    void Unlist(const Music* music);

    // Play the entry at this index; an index outside the list does nothing.
    // loops: 0 plays once, -1 for ever.
    void PlaySoundAt(int index, int loops);
    void PlayMusicAt(int index, int loops);
    // Halts whatever music plays; needs no manager object.
    static void StopMusic();

    // Clamped to 0..128; the sound volume goes to every mixer channel.
    void SetSoundVolume(int volume);
    void SetMusicVolume(int volume);
    int GetSoundVolume() const { return soundVolume; }
    int GetMusicVolume() const { return musicVolume; }

    bool IsAudioOpen() const { return audioOpen; }
    int GetSoundCount() const { return static_cast<int>(sounds.size()); }
    int GetMusicCount() const { return static_cast<int>(musics.size()); }
    // Null for an index outside the list.
    Sound* GetSound(int index) const;
    Music* GetMusic(int index) const;

private:
    std::vector<std::unique_ptr<Sound>> sounds;
    std::vector<std::unique_ptr<Music>> musics;
    // The mixer's own volumes before anybody sets them.
    int soundVolume = MAX_VOLUME;
    int musicVolume = MAX_VOLUME;
    bool audioOpen = false;
};
