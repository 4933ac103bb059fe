// The sound manager, sounds and music on SDL's dummy audio driver, which mixes
// on its own thread like a real device; and the start without a usable driver
// in a child process, because it shuts SDL down.
#include "CaptureOutput.h"
#include "TestManagers.h"
#include "util/StartupFailure.h"
#include "core/Managers.h"
#include "sound/Music.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

// Joins the test data folder and the sound subfolder to the name, so Fixture("tone.wav") ends in
// "/sound/tone.wav".
std::string Fixture(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/sound/" + name;
}

class SoundTest : public ::testing::Test {
protected:
    // Runs once before the suite's first SetUp, so every manager opens SDL's dummy driver; the
    // last argument 1 replaces any driver already set in the environment.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    void SetUp() override
    {
        // Starting the manager must print nothing on stdout, and a failed ASSERT here leaves the
        // test body unrun.
        CaptureOutput quiet;
        managers.emplace({MANAGER_SOUND_MANAGER});
        ASSERT_EQ(quiet.Finish(), "");
        ASSERT_TRUE(Managers::soundManager->IsAudioOpen());
    }
    // Resetting the optional destroys the TestManagers and the manager with it; sounds and music
    // the tests leave registered are not deleted by the tests, which expect this teardown to take
    // them.
    void TearDown() override { managers.reset(); }

    SoundManager& Manager() { return *Managers::soundManager; }

    std::optional<TestManagers> managers;
};

} // namespace

TEST_F(SoundTest, OpensStereo16BitAt22050Hz)
{
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec returns how many times audio was opened, so 1 also shows the manager opened it
    // exactly once.
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(format, AUDIO_S16LSB);
    EXPECT_EQ(channels, 2);
}

TEST_F(SoundTest, LoadedObjectsRegisterAndFailedOnesStayWithTheirCreator)
{
    struct Case {
        const char* file;
        bool loads;
    };
    // Only tone.wav loads; a missing file and an unreadable one each print a message and must stay
    // out of the list.
    const Case cases[] = {{"tone.wav", true}, {"missing.wav", false}, {"broken.wav", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = Fixture(c.file);
        int soundsBefore = Manager().GetSoundCount();
        CaptureOutput out;
        Sound* sound = new Sound(path);
        // The sound and music messages have different forms (the music one has no colon), so each
        // loop compares its own exact text.
        EXPECT_EQ(out.Finish(), c.loads ? "" : "Failed to load sound: " + path + "\n");
        EXPECT_EQ(sound->IsLoaded(), c.loads);
        EXPECT_EQ(Manager().GetSoundCount(), soundsBefore + (c.loads ? 1 : 0));
        // A loaded sound is appended, so with soundsBefore 0 it sits at index 0; a failed one is
        // deleted here because no list holds it.
        if (c.loads)
            EXPECT_EQ(Manager().GetSound(soundsBefore), sound);
        else
            delete sound;
    }
    // A wave file loads as music as well as a sound; loaded music is not kept here because the
    // manager's list holds it.
    const Case musicCases[] = {{"tone.ogg", true}, {"tone.wav", true}, {"missing.ogg", false}, {"broken.wav", false}};
    for (const Case& c : musicCases) {
        SCOPED_TRACE(c.file);
        std::string path = Fixture(c.file);
        int musicsBefore = Manager().GetMusicCount();
        CaptureOutput out;
        Music* music = new Music(path);
        EXPECT_EQ(out.Finish(), c.loads ? "" : "Failed to load music " + path + "\n");
        EXPECT_EQ(Manager().GetMusicCount(), musicsBefore + (c.loads ? 1 : 0));
        if (!c.loads)
            delete music;
    }
}

TEST_F(SoundTest, LoadingTwiceRegistersOnceAndKeepsTheSoundOnFailure)
{
    Sound* sound = new Sound(Fixture("tone.wav"));
    // Loading the file already loaded must not add a second entry.
    ASSERT_TRUE(sound->Load(Fixture("tone.wav")));
    EXPECT_EQ(Manager().GetSoundCount(), 1);
    CaptureOutput quiet;
    EXPECT_FALSE(sound->Load(Fixture("missing.wav")));
    EXPECT_TRUE(sound->IsLoaded());
    EXPECT_EQ(sound->GetFileName(), Fixture("tone.wav"));
}

TEST_F(SoundTest, PlayingByIndexIgnoresIndexesOutsideTheList)
{
    new Sound(Fixture("tone.wav"));
    new Music(Fixture("tone.wav"));
    // With one sound and one music only index 0 is valid; -1, 1 and 1000 must each play nothing.
    for (int index : {-1, 1, 1000}) {
        Manager().PlaySoundAt(index, -1);
        Manager().PlayMusicAt(index, -1);
    }
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    Manager().PlaySoundAt(0, -1);
    Manager().PlayMusicAt(0, -1);
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    Manager().StopMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(SoundTest, RemoveSoundDeletesASoundThatWasNeverRegistered)
{
    // Loaded while the registry had no manager, so nobody registered it.
    SoundManager* manager = Managers::soundManager;
    // The registry pointer is cleared only for the constructor and restored so that RemoveSound
    // can reach the manager.
    Managers::soundManager = nullptr;
    Sound* sound = new Sound(Fixture("tone.wav"));
    Managers::soundManager = manager;
    ASSERT_TRUE(sound->IsLoaded());
    ASSERT_EQ(manager->GetSoundCount(), 0);

    sound->Play(-1);
    ASSERT_EQ(Mix_Playing(-1), 1);
    // Deleting frees the chunk, which halts the channel playing it.
    manager->RemoveSound(sound);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SoundTest, UnloadWithoutAManagerFreesTheDataAndLeavesTheObjectToItsCreator)
{
    SoundManager* manager = Managers::soundManager;
    Managers::soundManager = nullptr;
    // The unique_ptrs play the creator: with no manager to register with, the objects stay theirs.
    auto sound = std::make_unique<Sound>(Fixture("tone.wav"));
    auto music = std::make_unique<Music>(Fixture("tone.ogg"));
    ASSERT_TRUE(sound->IsLoaded() && music->IsLoaded());
    sound->Play(-1);
    music->Play(-1);
    sound->Unload();
    music->Unload();
    EXPECT_FALSE(sound->IsLoaded());
    EXPECT_FALSE(music->IsLoaded());
    // Unload halted the channel and the music that were playing the freed data.
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    Managers::soundManager = manager;
    // Their creator deletes them here, once.
}

TEST_F(SoundTest, DeletedObjectsLeaveTheListsBeforeTheManagerGoes)
{
    Sound* sound = new Sound(Fixture("tone.wav"));
    Music* music = new Music(Fixture("tone.ogg"));
    Sound* kept = new Sound(Fixture("tone.wav"));
    delete sound;
    delete music;
    // Deleting a registered object takes it out of its list: of the two sounds only kept is left,
    // now at index 0.
    EXPECT_EQ(Manager().GetSoundCount(), 1);
    EXPECT_EQ(Manager().GetSound(0), kept);
    EXPECT_EQ(Manager().GetMusicCount(), 0);
    // Index 1 was the deleted sound: nothing plays, nothing is touched.
    Manager().PlaySoundAt(1, 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
    // Unloading a registered sound also removes it from the list.
    kept->Unload();
    EXPECT_EQ(Manager().GetSoundCount(), 0);
    // TearDown deletes the manager: nothing is deleted twice.
}

TEST_F(SoundTest, VolumesAreClampedStoredAndApplied)
{
    struct Case {
        int given, expected;
    };
    // The stored range is 0 to 128: 200 becomes 128, -5 becomes 0, and 64 and both bounds are kept
    // as given.
    for (const Case& c : {Case{200, 128}, Case{-5, 0}, Case{64, 64}, Case{128, 128}, Case{0, 0}}) {
        SCOPED_TRACE(c.given);
        Manager().SetSoundVolume(c.given);
        EXPECT_EQ(Manager().GetSoundVolume(), c.expected);
        // Mix_Volume with -1 reads a channel's volume without changing it; the first and last
        // channels show the setting reached all of them.
        EXPECT_EQ(Mix_Volume(0, -1), c.expected);
        EXPECT_EQ(Mix_Volume(MIX_CHANNELS - 1, -1), c.expected);
        Manager().SetMusicVolume(c.given);
        EXPECT_EQ(Manager().GetMusicVolume(), c.expected);
        EXPECT_EQ(Mix_VolumeMusic(-1), c.expected);
    }
}

TEST_F(SoundTest, ASecondMusicHaltsTheFirstAndDeletingAnyMusicHaltsThePlayingOne)
{
    Music* wave = new Music(Fixture("tone.wav"));
    Music* vorbis = new Music(Fixture("tone.ogg"));
    Music* silent = new Music(Fixture("tone.ogg"));
    wave->Play(-1);
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_WAV);
    vorbis->Play(-1);
    // SDL_mixer plays one music at a time, so playing vorbis replaced wave, as the reported type
    // shows.
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_OGG);
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    // silent never played, yet deleting it halts whatever music is playing.
    delete silent;
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    vorbis->Play(-1);
    vorbis->Unload();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    // vorbis left the list on Unload and silent on delete, so only wave remains.
    EXPECT_EQ(Manager().GetMusicCount(), 1);
    EXPECT_EQ(Manager().GetMusic(0), wave);
}

// The child exits 0 only when the start printed "Unable to open audio", SDL is fully down, both
// loads failed with their messages and nothing was registered; the empty matcher accepts any
// stderr.
TEST(SoundManagerWithoutDevice, SaysSoAndShutsSdlDownAndLoadsFail)
{
    // The threadsafe style starts the test program again for the child instead of forking this
    // one, so mixer threads of earlier tests are not copied into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports what differs on stderr and exits 1.
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
            SDL_Init(SDL_INIT_TIMER);
            CaptureOutput out;
            std::optional<TestManagers> managers;
            managers.emplace({MANAGER_SOUND_MANAGER});
            std::string opened = out.Finish();
            bool sdlDown = StartupFailure::SdlWasQuit() && SDL_WasInit(SDL_INIT_EVERYTHING) == 0;
            CaptureOutput loads;
            Sound* sound = new Sound(Fixture("tone.wav"));
            Music* music = new Music(Fixture("tone.ogg"));
            sound->Play(0);
            music->Play(0);
            Managers::soundManager->PlaySoundAt(0, 0);
            std::string loadText = loads.Finish();
            std::string expectedLoads = "Failed to load sound: " + Fixture("tone.wav") + "\nFailed to load music "
                + Fixture("tone.ogg") + "\n";
            bool registered = Managers::soundManager->GetSoundCount() + Managers::soundManager->GetMusicCount() != 0;
            delete sound;
            delete music;
            managers.reset();
            std::cerr << "[" << opened << "][" << loadText << "] sdl down " << sdlDown << " registered "
                      << registered;
            std::exit(opened == "Unable to open audio\n" && sdlDown && loadText == expectedLoads && !registered ? 0
                                                                                                                : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
