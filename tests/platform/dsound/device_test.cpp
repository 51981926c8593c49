// Making the device, its primary buffer and secondary buffers, and the
// reference counts that keep them alive.
#include "fixture.h"

#include <cstdlib>
#include <errno.h>
#include <string>

using namespace dsoundtesting;

namespace {

DSBUFFERDESC PrimaryDesc()
{
    DSBUFFERDESC d{};
    d.dwSize = DSBUFFERDESC_SIZE_32BIT;
    d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
    return d;
}

} // namespace

// The default-device GUID and GUID_NULL each make their own device object, each holding one
// reference, so each Release returns 0.
TEST(DirectSoundCreate, SucceedsForTheDefaultDeviceThroughTheClockOutputWhenHeadless)
{
    IDirectSound8* a = nullptr;
    IDirectSound8* b = nullptr;
    ASSERT_EQ(DirectSoundCreate8(&DSDEVID_DefaultPlayback, &a, nullptr), DS_OK);
    ASSERT_EQ(DirectSoundCreate8(&GUID_NULL, &b, nullptr), DS_OK);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, a);
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Only under the dummy SDL driver is the output certain to be the clock, running at 44100 Hz;
    // with other drivers it depends on the machine.
    if (driver && std::strcmp(driver, "dummy") == 0) {
        EXPECT_STREQ(platform::dsoundtest::OutputKind(), "clock");
        EXPECT_EQ(platform::dsoundtest::OutputRate(), 44100);
    }
    EXPECT_EQ(a->Release(), 0u);
    EXPECT_EQ(b->Release(), 0u);
    EXPECT_STREQ(platform::dsoundtest::OutputKind(), ""); // the output closes with the last
}

// Without a sound device the device is still made (the sounds play to the
// clock, silent, and end on time); standard error gets one plain line that
// says so and nothing of the sound library's own.
TEST(DirectSoundCreate, WithoutASoundDeviceOneLineSaysSoAndTheLibraryKeepsQuiet)
{
    const char* savedDriver = std::getenv("SDL_AUDIODRIVER");
    const std::string driver = savedDriver ? savedDriver : "";
    // KVARLOP_DEBUG_LOG is unset for the duration of the test and put back at the end together
    // with SDL_AUDIODRIVER, so later tests see the environment unchanged.
    const char* savedLog = std::getenv("KVARLOP_DEBUG_LOG");
    const std::string log = savedLog ? savedLog : "";
    unsetenv("KVARLOP_DEBUG_LOG");
    // program_invocation_short_name is the GNU name of the running program, so the expected line
    // begins with the test binary's own name.
    const std::string said = std::string(program_invocation_short_name) +
                             ": no sound device could be opened: running without sound\n";

    // A driver SDL does not have: no device, on any machine; then ALSA,
    // which on a machine without a sound card fails (and its library says
    // so in eight lines of its own unless it is kept quiet).
    for (const char* name : {"kvarlop-no-such-driver", "alsa"}) {
        setenv("SDL_AUDIODRIVER", name, 1);
        IDirectSound8* ds = nullptr;
        testing::internal::CaptureStderr();
        const HRESULT created = DirectSoundCreate8(&DSDEVID_DefaultPlayback, &ds, nullptr);
        // The output kind is read before Release, because it becomes empty once the last device
        // goes.
        const std::string kind = platform::dsoundtest::OutputKind();
        const std::string written = testing::internal::GetCapturedStderr();
        ASSERT_EQ(created, DS_OK) << name;
        EXPECT_EQ(ds->Release(), 0u);
        if (kind == "sdl")
            continue; // this machine has a device that opens
        EXPECT_EQ(kind, "clock") << name;
        EXPECT_EQ(written, said) << name;
    }

    // Silence asked for by the dummy driver is not reported.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    IDirectSound8* ds = nullptr;
    testing::internal::CaptureStderr();
    ASSERT_EQ(DirectSoundCreate8(&DSDEVID_DefaultPlayback, &ds, nullptr), DS_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ds->Release(), 0u);

    // The driver is restored, or unset again if it was unset at the start, so later tests in this
    // process open the output they would have opened otherwise.
    if (savedDriver)
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    if (savedLog)
        setenv("KVARLOP_DEBUG_LOG", log.c_str(), 1);
}

TEST(DirectSoundCreate, RejectsBadArguments)
{
    EXPECT_EQ(DirectSoundCreate8(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
    // The output pointer is preset to a non-null value so that the checks show the failing call
    // clears it to null.
    IDirectSound8* ds = reinterpret_cast<IDirectSound8*>(uintptr_t(1));
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(DirectSoundCreate8(&other, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    EXPECT_EQ(DirectSoundCreate8(nullptr, &ds, reinterpret_cast<IUnknown*>(uintptr_t(8))),
              DSERR_NOAGGREGATION);
    EXPECT_EQ(ds, nullptr);
}

TEST_F(DsoundTest, PrimaryBufferTakesTheProgramsFormatAndPlaysLooping)
{
    DSBUFFERDESC desc = PrimaryDesc();
    IDirectSoundBuffer* primary = nullptr;
    IDirectSoundBuffer* again = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &again, nullptr), DS_OK);
    // A second create returns the same primary buffer with one more reference, so releasing it
    // once leaves a count of 1.
    EXPECT_EQ(again, primary); // one primary buffer per device
    EXPECT_EQ(again->Release(), 1u);
    WAVEFORMATEX format = Pcm16(2, 44100);
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Status(primary), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Once a primary buffer is playing, Play without DSBPLAY_LOOPING is rejected.
    EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(primary->Stop(), DS_OK);
    EXPECT_EQ(Status(primary), 0u);
    // Neither lockable nor a version-8 buffer.
    void* p = nullptr;
    DWORD n = 0;
    EXPECT_EQ(primary->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    EXPECT_EQ(primary->QueryInterface(IID_IDirectSoundBuffer8, &p), E_NOINTERFACE);
    EXPECT_EQ(primary->Release(), 0u);
}

TEST_F(DsoundTest, PrimaryFormatNeedsPriorityLevelAndValidPcm)
{
    // A null window and the unknown level 5 are both rejected; at DSSCL_NORMAL the primary buffer
    // can be made, but its format can only be set at DSSCL_PRIORITY.
    EXPECT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds_->SetCooperativeLevel(FakeWindow(), 5), DSERR_INVALIDPARAM);
    ASSERT_EQ(ds_->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL), DS_OK);
    DSBUFFERDESC desc = PrimaryDesc();
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    WAVEFORMATEX format = Pcm16(2, 44100);
    EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(ds_->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
    // Two 16-bit channels need 4 bytes per frame, so a block align of 2 contradicts the format and
    // is rejected.
    format.nBlockAlign = 2;
    EXPECT_EQ(primary->SetFormat(&format), DSERR_BADFORMAT);
    // This releases the only reference to the primary buffer before the pointer is reused for the
    // failing create.
    primary->Release();
    desc.dwBufferBytes = 4096; // a primary buffer has no size of its own
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(primary, nullptr);
}

// Each buffer holds one second of 16-bit sound: rate × channels × 2 bytes, for example 22050 × 1 ×
// 2 = 44100 and 44100 × 2 × 2 = 176400.
TEST_F(DsoundTest, SecondaryBuffersOfTheSoundRatesAndChannelCountsStartSilent)
{
    for (int channels : {1, 2}) {
        for (DWORD rate : {44000u, 44100u, 22050u}) {
            SCOPED_TRACE(::testing::Message() << channels << " ch " << rate << " Hz");
            IDirectSoundBuffer8* buffer = MakeSecond(channels, rate);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(Status(buffer), 0u);
            void* p = nullptr;
            DWORD n = 0;
            // DSBLOCK_ENTIREBUFFER makes the lock cover the whole buffer even though the size
            // passed is 0.
            ASSERT_EQ(buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
            ASSERT_EQ(n, rate * DWORD(channels) * 2);
            EXPECT_EQ(std::memcmp(p, std::vector<uint8_t>(n, 0).data(), n), 0);
            EXPECT_EQ(buffer->Unlock(p, 0, nullptr, 0), DS_OK);
        }
    }
}

TEST_F(DsoundTest, BadSecondaryDescriptionsAreRejected)
{
    struct Case {
        const char* what;
        void (*spoil)(WAVEFORMATEX&, DSBUFFERDESC&);
        HRESULT expected;
    };
    // Every case spoils one field of a valid description: two channels at 44100 Hz with 176400
    // bytes, which is one second of 4-byte frames.
    const Case cases[] = {
        {"8-bit",
         [](WAVEFORMATEX& f, DSBUFFERDESC&) {
             // Block align and byte rate are kept consistent here, so the only thing rejected is
             // the 8-bit sample size.
             f.wBitsPerSample = 8;
             f.nBlockAlign = 2;
             f.nAvgBytesPerSec = 88200;
         },
         DSERR_BADFORMAT},
        {"3 channels",
         [](WAVEFORMATEX& f, DSBUFFERDESC&) {
             // Three channels of 2 bytes give a block align of 6, and 6 × 44100 = 264600, so the
             // rejection is for the channel count alone.
             f.nChannels = 3;
             f.nBlockAlign = 6;
             f.nAvgBytesPerSec = 264600;
         },
         DSERR_BADFORMAT},
        {"block align", [](WAVEFORMATEX& f, DSBUFFERDESC&) { f.nBlockAlign = 2; }, DSERR_BADFORMAT},
        {"rate",
         [](WAVEFORMATEX& f, DSBUFFERDESC&) {
             // 50 frames of 4 bytes give 200 bytes per second, which is consistent, so the
             // rejection comes from the rate itself.
             f.nSamplesPerSec = 50;
             f.nAvgBytesPerSec = 200;
         },
         DSERR_BADFORMAT},
        {"no format", [](WAVEFORMATEX&, DSBUFFERDESC& d) { d.lpwfxFormat = nullptr; },
         DSERR_INVALIDPARAM},
        {"no bytes", [](WAVEFORMATEX&, DSBUFFERDESC& d) { d.dwBufferBytes = 0; },
         DSERR_INVALIDPARAM},
        {"part frame", [](WAVEFORMATEX&, DSBUFFERDESC& d) { d.dwBufferBytes = 4002; },
         DSERR_INVALIDPARAM},
        {"desc size", [](WAVEFORMATEX&, DSBUFFERDESC& d) { d.dwSize = 20; }, DSERR_INVALIDPARAM},
        {"flag", [](WAVEFORMATEX&, DSBUFFERDESC& d) { d.dwFlags |= 0x10; }, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WAVEFORMATEX format = Pcm16(2, 44100);
        DSBUFFERDESC desc = SecondaryDesc(&format, 176400);
        c.spoil(format, desc);
        // The sentinel value 1 shows that every rejected create writes null back.
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(uintptr_t(1));
        EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST_F(DsoundTest, ReferenceCountsFollowAddRefReleaseAndQueryInterface)
{
    WAVEFORMATEX format = Pcm16(1, 22050);
    DSBUFFERDESC desc = SecondaryDesc(&format, 44100);
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    // AddRef takes the count to 2 and the successful QueryInterface to 3, so releasing through the
    // version-8 pointer reports 2.
    EXPECT_EQ(buffer->AddRef(), 2u);
    void* v8 = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundBuffer8, &v8), S_OK);
    EXPECT_EQ(v8, static_cast<void*>(buffer));
    const GUID other = {9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};
    void* none = buffer;
    // An unknown interface ID is refused, and the out pointer, preset to the buffer, is set to
    // null.
    EXPECT_EQ(buffer->QueryInterface(other, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(static_cast<IDirectSoundBuffer8*>(v8)->Release(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(buffer->Release(), 0u);

    // The fixture's device starts with one reference; AddRef and the QueryInterface take it to 3,
    // and the two releases bring it back to 1.
    EXPECT_EQ(ds_->AddRef(), 2u);
    void* ds8 = nullptr;
    ASSERT_EQ(ds_->QueryInterface(IID_IDirectSound8, &ds8), S_OK);
    EXPECT_EQ(ds8, static_cast<void*>(ds_));
    EXPECT_EQ(ds_->Release(), 2u);
    EXPECT_EQ(ds_->Release(), 1u);
}

TEST_F(DsoundTest, ReleasedBufferLeavesTheMix)
{
    IDirectSoundBuffer8* a = MakeBuffer(2, rate_, 16);
    IDirectSoundBuffer8* b = MakeBuffer(2, rate_, 16);
    Write(a, 0, std::vector<int16_t>(8, 10));
    Write(b, 0, std::vector<int16_t>(8, 20));
    ASSERT_EQ(a->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Both looping buffers sound at once, so the first sample is their sum, 10 + 20 = 30; after
    // b's count drops to 0 only a's 10 is left.
    EXPECT_EQ(Mix(1)[0], 30);
    EXPECT_EQ(b->Release(), 0u);
    buffers_.pop_back();
    EXPECT_EQ(Mix(1)[0], 10);
}

TEST_F(DsoundTest, BufferOutlivesTheDeviceAndTheMixerGoesWithTheLast)
{
    IDirectSoundBuffer8* buffer = MakeSecond(2, rate_);
    // The device reaches 0 while the buffer still holds its own reference; ds_ is set to null
    // because the object it pointed to is gone.
    EXPECT_EQ(ds_->Release(), 0u);
    ds_ = nullptr;
    Write(buffer, 0, std::vector<int16_t>(8, 1000));
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Mix(2)[0], 1000);

    EXPECT_EQ(buffer->Release(), 0u);
    buffers_.clear();
    int16_t out[4] = {1, 1, 1, 1};
    // With the last buffer released there is no mixer, so MixInto returns false and still zeroes
    // the output, turning the preset 1 into 0.
    EXPECT_FALSE(platform::dsoundtest::MixInto(out, 2));
    EXPECT_EQ(out[0], 0);
}
