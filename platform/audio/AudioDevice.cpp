/*
 * Plays decoded sounds and decoded-on-the-go streams through OpenAL sources, one source for each
 * channel. Init opens the output, creates the sources and starts a thread that keeps stream
 * buffers filled; Close joins the threads before it tears anything down. A play call claims a
 * channel, attaches a sample or a stream and returns a handle, which the later channel calls turn
 * back into that channel until it is played on again. Channels, samples and streams are guarded by
 * m_lock, which has to be recursive because methods that hold it call others that take it again.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/QuietSoundLibraries.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

namespace {

// A channel handle is the channel's index in the low 10 bits and its generation above them.
// Channel 3 in its first generation is 1 * 1024 + 3 = 1027.
constexpr int kIndexBits = 10;
constexpr int kMaxChannels = 1 << kIndexBits;
// Generations stay below 2^21, so the largest handle, 2097151 * 1024 + 1023, is exactly the
// largest positive int and no handle turns negative.
constexpr unsigned kGenerationLimit = 1u << (31 - kIndexBits);
constexpr int kStreamBuffers = 4;
// The smallest buffer must outlast one wait of the stream thread: 1024 frames at 44100 Hz last
// about 23 ms against a period of 20 ms.
constexpr int kMinStreamBufferFrames = 1024;
constexpr auto kStreamPeriod = std::chrono::milliseconds(20);
// Speed of sound in metres a second.
constexpr float kSpeedOfSound = 343.3f;
constexpr float kDefaultMaxDistance = 1000000000.0f;

ALenum PcmFormat(int channels)
{
    return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

// Left-handed (engine) to right-handed (OpenAL).
void ToAl(const AudioVector& v, ALfloat out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// Keeps only the loop bits the device handles. Loading takes every result other than plain
// kAudioLoopNormal as no loop, whereas SampleSetMode and StreamSetMode refuse a result that is
// neither of the two modes.
unsigned LoopBits(unsigned mode)
{
    return mode & (kAudioLoopOff | kAudioLoopNormal);
}

} // namespace

// A sound held whole in memory, owned by m_samples; callers and channels hold plain pointers to
// it.
struct AudioSample {
    // Kept after the upload, because RefreshSampleBuffer fills a new buffer from it when the loop
    // points change during play.
    std::vector<std::int16_t> pcm;
    int rate = 0;
    int channels = 0;
    std::int64_t frames = 0;
    bool is3D = false;
    unsigned loopMode = kAudioLoopOff;
    float minDistance = 1.0f;
    float maxDistance = kDefaultMaxDistance;
    int loopStart = 0;
    int loopEnd = 0;  // inclusive
    ALuint buffer = 0;
    std::vector<ALuint> retired;  // replaced buffers still held by playing channels
};

// A sound decoded piece by piece into a small ring of buffers. It is owned by m_streams and plays
// on at most one channel at a time; `active`, `channel` and the channel's own `stream` pointer are
// set and cleared together.
struct AudioStream {
    std::unique_ptr<CAudioDecoder> decoder;
    int rate = 0;
    int channels = 0;
    std::int64_t lengthFrames = 0;
    unsigned loopMode = kAudioLoopOff;
    int loopCount = -1;
    // Jumps back still to make in the current play; a negative value is never counted down and so
    // loops for ever. With 2, the loop is heard three times and the stream then runs on to the end
    // of the file.
    int loopsLeft = -1;
    int loopStart = 0;
    int loopEnd = -1;  // inclusive; negative: the end of the file
    ALuint buffers[kStreamBuffers] = {};
    int bufferFrames = 0;
    int channel = -1;  // channel index while active
    bool active = false;
    bool ended = false;  // nothing more to decode
    // Holds one buffer's worth of samples, reused for each fill, since alBufferData copies what it
    // is given.
    std::vector<std::int16_t> scratch;
};

// One OpenAL source and what it plays. At most one of `sample` and `stream` is set, and neither is
// owned here.
struct CAudioDevice::Channel {
    ALuint source = 0;
    // Raised by MakeHandle at each successful play, which makes older handles to this channel
    // stale; 0 means it has not been played yet.
    unsigned generation = 0;
    AudioSample* sample = nullptr;
    // The sample buffer attached to the source. It can differ from sample->buffer once the loop
    // points were changed during play, and stays 0 for a stream.
    ALuint buffer = 0;
    AudioStream* stream = nullptr;
    int volume = 255;
    // Needed beside the OpenAL state: a source that was started paused is still in AL_INITIAL,
    // which would otherwise look like a free channel, and a stream held during an underrun must
    // not be restarted.
    bool holdPaused = false;  // paused by the caller (or started paused)
    bool is3D = false;
    AudioVector position{0, 0, 0};  // of a 3D channel, in the engine's coordinates
    int pan = kAudioStereoPan;
};

struct CAudioDevice::Backend {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    bool loopPoints = false;
    std::vector<std::string> drivers;
    bool driversListed = false;
};

namespace {
// The defaults belong to the process and not to one device, hence a lock of their own.
std::mutex g_defaultsLock;
AudioDeviceOptions g_defaults;
} // namespace

void CAudioDevice::SetDefaultOptions(const AudioDeviceOptions& options)
{
    std::lock_guard lock(g_defaultsLock);
    g_defaults = options;
}

AudioDeviceOptions CAudioDevice::GetDefaultOptions()
{
    std::lock_guard lock(g_defaultsLock);
    return g_defaults;
}

CAudioDevice::CAudioDevice(AudioDeviceOptions options)
    : m_options(std::move(options)), m_al(std::make_unique<Backend>())
{
    platform::QuietSoundLibraries();
}

CAudioDevice::~CAudioDevice()
{
    Close();
}

// Records the error and returns false, so that a caller can return its result directly. The caller
// holds m_lock. A later success does not clear the error, except that of Init.
bool CAudioDevice::Fail(int error)
{
    m_error = error;
    return false;
}

int CAudioDevice::GetError() const
{
    std::lock_guard lock(m_lock);
    return m_error;
}

bool CAudioDevice::IsInitialized() const
{
    std::lock_guard lock(m_lock);
    return m_initialized;
}

// ---- set-up ----

bool CAudioDevice::SetBufferSize(int ms)
{
    std::lock_guard lock(m_lock);
    // The size is fixed while the device is open: OpenOutput derives the refresh rate from it and
    // the pace thread its block length.
    if (m_initialized)
        return Fail(kAudioErrBusy);
    if (ms <= 0)
        return Fail(kAudioErrInvalidParam);
    m_bufferMs = ms;
    return true;
}

// Allowed at any time, because StreamOpen reads the value once for each stream; streams already
// open keep their buffers.
bool CAudioDevice::StreamSetBufferSize(int ms)
{
    std::lock_guard lock(m_lock);
    if (ms <= 0)
        return Fail(kAudioErrInvalidParam);
    m_streamBufferMs = ms;
    return true;
}

// Only kAudioOutputNoSound changes how the device is opened; the other accepted outputs all lead
// to the same OpenAL playback path.
bool CAudioDevice::SetOutput(int output)
{
    std::lock_guard lock(m_lock);
    if (m_initialized)
        return Fail(kAudioErrBusy);
    if (output < kAudioOutputNoSound || output > kAudioOutputA3D)
        return Fail(kAudioErrInvalidParam);
    m_output = output;
    return true;
}

int CAudioDevice::GetOutput() const
{
    std::lock_guard lock(m_lock);
    return m_output;
}

int CAudioDevice::GetNumDrivers()
{
    std::lock_guard lock(m_lock);
    // The list is taken once and then kept, even when it is empty, so that an index keeps meaning
    // the same device.
    if (!m_al->driversListed) {
        m_al->driversListed = true;
        const ALCchar* list = nullptr;
        if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
            list = alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
        else
            list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
        // The list is a run of zero-terminated names closed by an empty one: "A\0B\0\0" gives two
        // drivers. Each step skips a name and its terminator.
        while (list && *list) {
            m_al->drivers.emplace_back(list);
            list += m_al->drivers.back().size() + 1;
        }
    }
    return static_cast<int>(m_al->drivers.size());
}

std::string CAudioDevice::GetDriverName(int index)
{
    std::lock_guard lock(m_lock);
    // GetNumDrivers fills the list on first use, and takes the lock a second time on this thread.
    if (index < 0 || index >= GetNumDrivers())
        return {};
    return m_al->drivers[index];
}

bool CAudioDevice::SetDriver(int index)
{
    std::lock_guard lock(m_lock);
    if (m_initialized)
        return Fail(kAudioErrBusy);
    // Index 0 is accepted without listing the devices, as OpenOutput takes it to mean the system's
    // default device and asks for no name.
    if (index < 0 || (index > 0 && index >= GetNumDrivers()))
        return Fail(kAudioErrInvalidParam);
    m_driver = index;
    return true;
}

// Opens the device and makes its context current. A failure may leave a device or context behind
// in m_al; Init calls Close to release them.
bool CAudioDevice::OpenOutput(int rate)
{
    Backend& al = *m_al;
    // A loopback device plays nothing by itself: it mixes only when RenderLoopback asks, either
    // for the caller or for the pace thread.
    bool loopback = m_options.loopback || m_output == kAudioOutputNoSound;
    if (loopback) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return false;
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        al.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !al.renderSamples)
            return false;
        al.device = openLoopback(nullptr);
        if (!al.device)
            return false;
        // A loopback context needs its format spelled out. Stereo 16-bit is what RenderLoopback's
        // buffers rely on, with two samples to a frame.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                ALC_SHORT_SOFT, ALC_FREQUENCY, rate, 0};
        al.context = alcCreateContext(al.device, attrs);
    } else {
        // A device name from the options wins over the driver chosen by index.
        std::string name = m_options.deviceName;
        if (name.empty() && m_driver > 0)
            name = GetDriverName(m_driver);
        al.device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
        if (!al.device)
            return false;
        // The refresh rate is the number of buffers a second: 50 ms gives 20. Above 1000 ms the
        // division gives 0, so it is raised to 1.
        const ALCint attrs[] = {ALC_FREQUENCY, rate, ALC_REFRESH, std::max(1, 1000 / m_bufferMs), 0};
        al.context = alcCreateContext(al.device, attrs);
    }
    if (!al.context || !alcMakeContextCurrent(al.context))
        return false;
    // Extensions are asked of the current context, so this has to follow alcMakeContextCurrent.
    al.loopPoints = alIsExtensionPresent("AL_SOFT_loop_points");
    return true;
}

bool CAudioDevice::Init(int rate, int maxChannels, unsigned flags)
{
    std::unique_lock lock(m_lock);
    if (m_initialized)
        return Fail(kAudioErrBusy);
    if (rate <= 0 || maxChannels <= 0)
        return Fail(kAudioErrInvalidParam);
    if (!OpenOutput(rate)) {
        // Close joins the threads, which need the lock to finish, so it must not be entered with
        // the lock held. The error is recorded after the lock is taken again.
        lock.unlock();
        Close();
        lock.lock();
        return Fail(kAudioErrInit);
    }
    m_rate = rate;
    int count = std::min(maxChannels, kMaxChannels);
    // Clears an error left by earlier calls, which would otherwise be blamed on the first source.
    alGetError();
    // OpenAL may run out of sources before `count` is reached. The device then works with fewer
    // channels, and Init fails only when there is none at all.
    for (int i = 0; i < count; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            break;
        m_channels.push_back(Channel{source});
    }
    m_initialized = true;
    if (m_channels.empty()) {
        lock.unlock();
        Close();
        lock.lock();
        return Fail(kAudioErrInit);
    }
    // Gain falls as min / (min + rolloff * (distance - min)), with the distance clamped to the
    // sample's range: a minimum of 1, rolloff of 1 and distance of 4 give 0.25.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // No Doppler shift until Set3DDopplerFactor asks for one; that call does nothing before Init,
    // so it has to come after each Init.
    alDopplerFactor(0.0f);
    alSpeedOfSound(kSpeedOfSound * m_distanceFactor);
    m_error = kAudioErrNone;
    // The new threads block on m_lock until Init returns, so they first see a finished set-up.
    StartThreads();
    return true;
}

void CAudioDevice::StartThreads()
{
    m_stopThreads = false;
    m_streamThread = std::thread(&CAudioDevice::StreamThreadMain, this);
    // With the loopback option the caller pulls the sound through RenderLoopback itself; a pace
    // thread would eat part of it.
    if (m_output == kAudioOutputNoSound && !m_options.loopback)
        m_paceThread = std::thread(&CAudioDevice::PaceThreadMain, this);
}

// Must be called without m_lock, since a waiting thread has to take it again before it can see the
// flag. Calling it with no threads running is harmless because of the joinable checks.
void CAudioDevice::StopThreads()
{
    {
        std::lock_guard lock(m_lock);
        // Set under the lock, so that it cannot slip in between a thread's check of the flag and
        // its wait, where the wake-up would be lost.
        m_stopThreads = true;
    }
    m_wake.notify_all();
    if (m_streamThread.joinable())
        m_streamThread.join();
    if (m_paceThread.joinable())
        m_paceThread.join();
}

// Undoes Init, also one that failed half-way, and may be called again. It destroys the samples and
// streams as well, so pointers and handles given out earlier are no longer valid.
void CAudioDevice::Close()
{
    StopThreads();
    std::lock_guard lock(m_lock);
    // Sources let go of their buffers first, as OpenAL refuses to delete a buffer that is still
    // attached. Sources, context and device follow in that order, each depending on the next.
    for (Channel& ch : m_channels)
        StopChannel(ch);
    for (auto& stream : m_streams)
        alDeleteBuffers(kStreamBuffers, stream->buffers);
    m_streams.clear();
    for (auto& sample : m_samples) {
        alDeleteBuffers(1, &sample->buffer);
        alDeleteBuffers(static_cast<ALsizei>(sample->retired.size()), sample->retired.data());
    }
    m_samples.clear();
    for (Channel& ch : m_channels)
        alDeleteSources(1, &ch.source);
    m_channels.clear();
    if (m_al->context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_al->context);
        m_al->context = nullptr;
    }
    if (m_al->device) {
        alcCloseDevice(m_al->device);
        m_al->device = nullptr;
    }
    m_initialized = false;
}

void CAudioDevice::StreamThreadMain()
{
    std::unique_lock lock(m_lock);
    while (!m_stopThreads) {
        // The wait gives the lock up so that other calls can run. This works because the loop
        // holds it exactly once; a second level would stay locked during the wait. An early
        // wake-up only services the streams sooner.
        m_wake.wait_for(lock, kStreamPeriod);
        if (m_stopThreads)
            break;
        ServiceStreams();
    }
}

// Silent output: mixes in real time and drops the result, so channels run their course.
void CAudioDevice::PaceThreadMain()
{
    // One block covers one buffer period: 44100 Hz and 50 ms give 2205 frames, or 4410 samples for
    // the two channels.
    int frames = std::max(1, m_rate * m_bufferMs / 1000);
    std::vector<std::int16_t> sink(static_cast<std::size_t>(frames) * 2);
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock(m_lock);
    while (!m_stopThreads) {
        // Deadlines are counted from the start and not from the last wake-up, so delays do not add
        // up. A wake-up meant for the stream thread renders its block early, but the next wait is
        // then longer and the total stays the same.
        next += std::chrono::milliseconds(m_bufferMs);
        m_wake.wait_until(lock, next);
        if (m_stopThreads)
            break;
        RenderLoopback(sink.data(), frames);
    }
}

// Mixes the next `frames` stereo frames into out, which must hold twice as many samples. Playback
// on a loopback device advances only by these calls.
bool CAudioDevice::RenderLoopback(std::int16_t* out, int frames)
{
    std::lock_guard lock(m_lock);
    if (!m_initialized || !m_al->renderSamples || frames <= 0)
        return false;
    m_al->renderSamples(m_al->device, out, frames);
    return true;
}

// ---- global settings ----

void CAudioDevice::SetSpeakerMode(int mode)
{
    // The mode is kept for later plays, and channels that hold a sound are placed again at once;
    // the others are placed when they are next played.
    std::lock_guard lock(m_lock);
    m_speakerMode = mode;
    for (Channel& ch : m_channels)
        if (ch.sample || ch.stream)
            PlaceChannel(ch);
}

// Where a channel sounds from. OpenAL Soft keeps the output's speaker layout for the device's
// life, so mono is made here: 2D channels and both sides of stereo sounds come from straight
// ahead, 3D channels from straight ahead at their distance (attenuated, not panned).
void CAudioDevice::PlaceChannel(Channel& ch)
{
    const bool mono = m_speakerMode == kAudioSpeakerMono;
    // 30 degrees to each side, the usual stereo placing. It is written for each placing, so a
    // channel used in mono gets its width back when the mode changes.
    const float half = static_cast<float>(M_PI / 6);
    const ALfloat angles[2] = {mono ? 0.0f : half, mono ? 0.0f : -half};
    alSourcefv(ch.source, AL_STEREO_ANGLES, angles);
    if (ch.is3D && !mono) {
        ALfloat v[3];
        ToAl(ch.position, v);
        alSourcei(ch.source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcefv(ch.source, AL_POSITION, v);
    } else if (ch.is3D) {
        // The position is relative to the listener here, so only the distance is kept: a listener
        // at the origin and a sound at (3, 0, 4) give (0, 0, -5), 5 units straight ahead. It goes
        // out of date when the listener moves, so Set3DListenerAttributes places these channels
        // again.
        const float dx = ch.position.x - m_listener.x, dy = ch.position.y - m_listener.y,
                    dz = ch.position.z - m_listener.z;
        alSourcei(ch.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(ch.source, AL_POSITION, 0.0f, 0.0f, -std::sqrt(dx * dx + dy * dy + dz * dz));
    } else if (mono || ch.pan == kAudioStereoPan) {
        alSource3f(ch.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    } else {
        // Pan 0 to 255 with 128 as the middle becomes x from -1 to 1; pan 0 would give -1.008,
        // hence the outer clamp. The point lies on a unit circle in front of the listener: pan 192
        // gives x = 0.504 and z = -0.864.
        float x = std::clamp((std::clamp(ch.pan, 0, 255) - 128) / 127.0f, -1.0f, 1.0f);
        alSource3f(ch.source, AL_POSITION, x, 0.0f, -std::sqrt(1.0f - x * x));
    }
}

void CAudioDevice::SetSFXMasterVolume(int volume)
{
    std::lock_guard lock(m_lock);
    // Applies to samples only; ApplyGain leaves streams at their own volume.
    m_sfxMaster = std::clamp(volume, 0, 255);
    for (Channel& ch : m_channels)
        if (ch.sample)
            ApplyGain(ch);
}

void CAudioDevice::Set3DRolloffFactor(float factor)
{
    std::lock_guard lock(m_lock);
    // Remembered for 3D samples played later. 2D channels and streams keep a rolloff of 0, so
    // their placing never changes their loudness.
    m_rolloff = std::max(0.0f, factor);
    for (Channel& ch : m_channels)
        if (ch.sample && ch.is3D)
            alSourcef(ch.source, AL_ROLLOFF_FACTOR, m_rolloff);
}

// Units per metre: sound travels that many units a second times its speed in metres, which
// is all the factor changes (the Doppler shift).
void CAudioDevice::Set3DDistanceFactor(float factor)
{
    std::lock_guard lock(m_lock);
    // Written as a negation so that a NaN is turned away along with zero and negative values.
    if (!(factor > 0.0f))
        return;
    // Kept even before Init, which applies it when it opens the device. A factor of 100 gives a
    // speed of 34330 units a second.
    m_distanceFactor = factor;
    if (m_initialized)
        alSpeedOfSound(kSpeedOfSound * m_distanceFactor);
}

void CAudioDevice::Set3DDopplerFactor(float factor)
{
    std::lock_guard lock(m_lock);
    if (m_initialized)
        alDopplerFactor(std::max(0.0f, factor));
}

// A null position or velocity leaves the former one in place, while the orientation is set on each
// call: (fx, fy, fz) points ahead and (tx, ty, tz) up, with z turned round as in ToAl.
void CAudioDevice::Set3DListenerAttributes(const AudioVector* position, const AudioVector* velocity,
                                           float fx, float fy, float fz, float tx, float ty,
                                           float tz)
{
    std::lock_guard lock(m_lock);
    if (!m_initialized)
        return;
    ALfloat v[3];
    if (position) {
        // Kept in the engine's coordinates, the same as Channel::position, for the distance
        // PlaceChannel works out in mono.
        m_listener = *position;
        ToAl(*position, v);
        alListenerfv(AL_POSITION, v);
        if (m_speakerMode == kAudioSpeakerMono)
            for (Channel& ch : m_channels)
                if (ch.is3D && ch.sample)
                    PlaceChannel(ch);
    }
    if (velocity) {
        ToAl(*velocity, v);
        alListenerfv(AL_VELOCITY, v);
    }
    const ALfloat orientation[6] = {fx, fy, -fz, tx, ty, -tz};
    alListenerfv(AL_ORIENTATION, orientation);
}

// Frees buffers replaced by RefreshSampleBuffer once their last channel has ended. Streams do not
// depend on this call; their thread serves them.
void CAudioDevice::Update()
{
    std::lock_guard lock(m_lock);
    for (auto& sample : m_samples)
        if (!sample->retired.empty())
            ReleaseIdleBuffers(*sample);
}

// ---- channels ----

CAudioDevice::Channel* CAudioDevice::FindChannel(int handle)
{
    if (handle < 0)
        return nullptr;
    int index = handle & (kMaxChannels - 1);
    unsigned generation = static_cast<unsigned>(handle) >> kIndexBits;
    if (index >= static_cast<int>(m_channels.size()))
        return nullptr;
    Channel& ch = m_channels[index];
    // Generation 0 marks a bare channel number, which AllocateChannel accepts but the calls on a
    // playing channel do not.
    if (generation == 0 || generation != ch.generation)
        return nullptr;
    return &ch;
}

bool CAudioDevice::ChannelBusy(const Channel& ch) const
{
    // A stream keeps its channel even while its source has stopped for lack of data; only
    // StopStreamLocked frees it.
    if (ch.stream)
        return true;
    if (!ch.sample)
        return false;
    if (ch.holdPaused)
        return true;
    ALint state = AL_STOPPED;
    alGetSourcei(ch.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Starts a new generation, which makes every earlier handle to the channel stale. Call it only
// once the play has succeeded. After the last generation it goes back to 1, as 0 is reserved for
// bare numbers.
int CAudioDevice::MakeHandle(int index)
{
    Channel& ch = m_channels[index];
    ch.generation = ch.generation + 1 >= kGenerationLimit ? 1 : ch.generation + 1;
    return static_cast<int>((ch.generation << kIndexBits) | static_cast<unsigned>(index));
}

// Gives a channel the same starting point for each sound, so that volume, pan, pitch or velocity
// set for the last one do not carry over. The handle's generation is left to MakeHandle.
void CAudioDevice::ResetChannel(Channel& ch)
{
    StopChannel(ch);
    alSourceRewind(ch.source);  // back to the initial state, so an unpause starts it
    ch.volume = 255;
    ch.holdPaused = false;
    ch.is3D = false;
    ch.position = {0, 0, 0};
    ch.pan = kAudioStereoPan;
    alSourcef(ch.source, AL_PITCH, 1.0f);
    alSourcei(ch.source, AL_LOOPING, AL_FALSE);
    alSource3f(ch.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(ch.source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
}

// Picks the channel for a new sound: a free one for kAudioFree (or for a handle that has gone
// stale), else the numbered one, whatever it was playing.
int CAudioDevice::AllocateChannel(int requested)
{
    int index = -1;
    if (requested >= 0) {
        index = requested & (kMaxChannels - 1);
        unsigned generation = static_cast<unsigned>(requested) >> kIndexBits;
        if (index >= static_cast<int>(m_channels.size()))
            return -1;
        // A live handle replaces its own sound; a stale one must not cut off whatever uses the
        // channel now, so a free one is looked for instead.
        if (generation != 0 && generation != m_channels[index].generation)
            index = -1;
    }
    if (index < 0) {
        for (int i = 0; i < static_cast<int>(m_channels.size()); ++i) {
            // A channel whose sample has played out counts as free although it still points to the
            // sample; ResetChannel detaches it.
            if (!ChannelBusy(m_channels[i])) {
                index = i;
                break;
            }
        }
    }
    if (index < 0)
        return -1;
    // From here on the old sound is gone, even if the caller then fails to start the new one.
    ResetChannel(m_channels[index]);
    return index;
}

void CAudioDevice::ApplyGain(Channel& ch)
{
    // Both factors run from 0 to 1 and are multiplied: a volume and a master of 128 each give
    // about 0.25.
    float gain = ch.volume / 255.0f;
    if (ch.sample)
        gain *= m_sfxMaster / 255.0f;
    alSourcef(ch.source, AL_GAIN, gain);
}

bool CAudioDevice::StopChannel(Channel& ch)
{
    // A stream has to be cleared on both sides, the channel and the stream itself, so this is left
    // to StopStreamLocked.
    if (ch.stream) {
        StopStreamLocked(*ch.stream);
        return true;
    }
    if (ch.sample) {
        alSourceStop(ch.source);
        // Detaching the buffer is what allows it to be deleted or given new loop points later.
        alSourcei(ch.source, AL_BUFFER, 0);
        ch.sample = nullptr;
        ch.buffer = 0;
        ch.holdPaused = false;
    }
    return true;
}

// Plays a loaded sample and returns its handle, or -1 with the error set. The loop mode and
// distances are copied to the source here, so later changes to them reach only later plays. The
// sample must still be loaded, as the channel keeps its pointer.
int CAudioDevice::PlaySoundEx(int channel, AudioSample* sample, bool paused)
{
    std::lock_guard lock(m_lock);
    if (!m_initialized) {
        Fail(kAudioErrUninitialized);
        return -1;
    }
    if (!sample) {
        Fail(kAudioErrInvalidParam);
        return -1;
    }
    int index = AllocateChannel(channel);
    if (index < 0) {
        Fail(kAudioErrChannelAlloc);
        return -1;
    }
    Channel& ch = m_channels[index];
    ch.sample = sample;
    ch.buffer = sample->buffer;
    ch.is3D = sample->is3D;
    alSourcei(ch.source, AL_BUFFER, static_cast<ALint>(sample->buffer));
    alSourcei(ch.source, AL_LOOPING, sample->loopMode == kAudioLoopNormal ? AL_TRUE : AL_FALSE);
    if (ch.is3D) {
        alSourcef(ch.source, AL_REFERENCE_DISTANCE, sample->minDistance);
        alSourcef(ch.source, AL_MAX_DISTANCE, sample->maxDistance);
        alSourcef(ch.source, AL_ROLLOFF_FACTOR, m_rolloff);
    } else {
        // A 2D sound is placed relative to the listener and without rolloff, so neither the
        // listener's movement nor distance affects it.
        alSourcei(ch.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(ch.source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    PlaceChannel(ch);
    ApplyGain(ch);
    // A paused start leaves the source in AL_INITIAL, from which SetPaused can start it.
    if (paused)
        ch.holdPaused = true;
    else
        alSourcePlay(ch.source);
    return MakeHandle(index);
}

bool CAudioDevice::StopSound(int channel)
{
    std::lock_guard lock(m_lock);
    if (!m_initialized)
        return Fail(kAudioErrUninitialized);
    // Tested before FindChannel, since kAudioAll is no handle of a channel.
    if (channel == kAudioAll) {
        for (Channel& ch : m_channels)
            StopChannel(ch);
        return true;
    }
    Channel* ch = FindChannel(channel);
    if (!ch)
        return Fail(kAudioErrInvalidParam);
    return StopChannel(*ch);
}

bool CAudioDevice::SetVolume(int channel, int volume)
{
    std::lock_guard lock(m_lock);
    Channel* ch = FindChannel(channel);
    if (!ch)
        return Fail(kAudioErrInvalidParam);
    ch->volume = std::clamp(volume, 0, 255);
    ApplyGain(*ch);
    return true;
}

bool CAudioDevice::SetPaused(int channel, bool paused)
{
    std::lock_guard lock(m_lock);
    Channel* ch = FindChannel(channel);
    if (!ch || (!ch->sample && !ch->stream))
        return Fail(kAudioErrInvalidParam);
    ALint state = AL_STOPPED;
    alGetSourcei(ch->source, AL_SOURCE_STATE, &state);
    if (paused) {
        // Set even when the source is not playing, so that a stream caught in an underrun is not
        // restarted by the stream thread.
        ch->holdPaused = true;
        if (state == AL_PLAYING)
            alSourcePause(ch->source);
        return true;
    }
    ch->holdPaused = false;
    // A sample that has played to its end is in AL_STOPPED and is not started again by an unpause.
    // A stream stopped by an underrun is picked up by ServiceStreamLocked once the hold is gone.
    if (state == AL_PAUSED || state == AL_INITIAL) {
        ALint queued = 0;
        alGetSourcei(ch->source, AL_BUFFERS_QUEUED, &queued);
        if (queued > 0)
            alSourcePlay(ch->source);
    }
    return true;
}

bool CAudioDevice::SetPan(int channel, int pan)
{
    std::lock_guard lock(m_lock);
    Channel* ch = FindChannel(channel);
    if (!ch)
        return Fail(kAudioErrInvalidParam);
    // A 3D channel takes its direction from its position; a pan is accepted and ignored.
    if (ch->is3D)
        return true;
    ch->pan = pan;
    PlaceChannel(*ch);
    return true;
}

bool CAudioDevice::SetFrequency(int channel, int hz)
{
    std::lock_guard lock(m_lock);
    Channel* ch = FindChannel(channel);
    if (!ch || hz <= 0)
        return Fail(kAudioErrInvalidParam);
    int rate = ch->sample ? ch->sample->rate : ch->stream ? ch->stream->rate : 0;
    if (rate <= 0)
        return Fail(kAudioErrInvalidParam);
    // The pitch is relative to the sound's own rate: 22050 for a 44100 Hz sound gives 0.5, half
    // speed and an octave lower. The next play on the channel sets it back to 1.
    alSourcef(ch->source, AL_PITCH, static_cast<float>(hz) / rate);
    return true;
}

bool CAudioDevice::Set3DAttributes(int channel, const AudioVector* position,
                                   const AudioVector* velocity)
{
    std::lock_guard lock(m_lock);
    Channel* ch = FindChannel(channel);
    if (!ch || !ch->is3D)
        return Fail(kAudioErrInvalidParam);
    if (position) {
        ch->position = *position;
        PlaceChannel(*ch);
    }
    if (velocity) {
        ALfloat v[3];
        ToAl(*velocity, v);
        alSourcefv(ch->source, AL_VELOCITY, v);
    }
    return true;
}

// A paused sound counts as playing, and a stream does until its last queued buffer has been used
// up.
bool CAudioDevice::IsPlaying(int channel)
{
    std::lock_guard lock(m_lock);
    Channel* ch = FindChannel(channel);
    if (!ch)
        return false;
    if (ch->stream)
        return ch->stream->active;
    return ChannelBusy(*ch);
}

// ---- samples ----

AudioSample* CAudioDevice::SampleLoad(int index, const std::uint8_t* data, std::size_t size,
                                      unsigned mode)
{
    // OpenAL places mono sources only, so 3D samples are mixed down.
    CAudioDecoder decoder(data, size, (mode & kAudioHw3D) != 0 ? 1 : 0);
    // The decoder was opened before the lock was taken; the overload takes it and checks that the
    // device is initialized.
    return SampleLoad(index, decoder, mode);
}

AudioSample* CAudioDevice::SampleLoadFile(int index, const std::filesystem::path& file, unsigned mode)
{
    CAudioDecoder decoder(file, (mode & kAudioHw3D) != 0 ? 1 : 0);
    if (decoder.IsFileMissing()) {
        std::lock_guard lock(m_lock);
        // An uninitialized device is reported ahead of a missing file, as it would be for a file
        // that exists.
        Fail(m_initialized ? kAudioErrFileNotFound : kAudioErrUninitialized);
        return nullptr;
    }
    return SampleLoad(index, decoder, mode);
}

AudioSample* CAudioDevice::SampleLoad(int /*index*/, CAudioDecoder& decoder, unsigned mode)
{
    std::lock_guard lock(m_lock);
    if (!m_initialized) {
        Fail(kAudioErrUninitialized);
        return nullptr;
    }
    auto sample = std::make_unique<AudioSample>();
    sample->is3D = (mode & kAudioHw3D) != 0;
    // Fails alike for an unsupported sound, an empty one and one above kMaxSampleBytes, so after
    // this there is at least one frame and the divisor below is not zero.
    if (!decoder.DecodeAll(kMaxSampleBytes, sample->pcm, sample->rate, sample->channels)) {
        Fail(kAudioErrFileFormat);
        return nullptr;
    }
    sample->frames = static_cast<std::int64_t>(sample->pcm.size()) / sample->channels;
    sample->loopMode = LoopBits(mode) == kAudioLoopNormal ? kAudioLoopNormal : kAudioLoopOff;
    // The loop covers the whole sample at first. This is what OpenAL does with a buffer without
    // loop points, so none need to be set yet.
    sample->loopEnd = static_cast<int>(sample->frames - 1);
    alGetError();
    alGenBuffers(1, &sample->buffer);
    alBufferData(sample->buffer, PcmFormat(sample->channels), sample->pcm.data(),
                 static_cast<ALsizei>(sample->pcm.size() * sizeof(std::int16_t)), sample->rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &sample->buffer);
        Fail(kAudioErrCreateBuffer);
        return nullptr;
    }
    // Held by pointer, so the address returned stays valid while the list grows.
    m_samples.push_back(std::move(sample));
    return m_samples.back().get();
}

void CAudioDevice::SampleFree(AudioSample* sample)
{
    std::lock_guard lock(m_lock);
    // The pointer is looked up before it is used, so null or an already freed sample is ignored.
    auto it = std::find_if(m_samples.begin(), m_samples.end(),
                           [sample](const auto& s) { return s.get() == sample; });
    if (it == m_samples.end())
        return;
    // Channels must let go first: an attached buffer cannot be deleted, and their sample pointers
    // would be left dangling.
    for (Channel& ch : m_channels)
        if (ch.sample == sample)
            StopChannel(ch);
    alDeleteBuffers(1, &sample->buffer);
    alDeleteBuffers(static_cast<ALsizei>(sample->retired.size()), sample->retired.data());
    m_samples.erase(it);
}

bool CAudioDevice::SampleSetMinMaxDistance(AudioSample* sample, float minDistance,
                                           float maxDistance)
{
    std::lock_guard lock(m_lock);
    // The negated tests also refuse NaN. A minimum of 0 is refused, as the distance model would
    // then be silent at every distance beyond it.
    if (!sample || !(minDistance > 0.0f) || !(maxDistance >= minDistance))
        return Fail(kAudioErrInvalidParam);
    sample->minDistance = minDistance;
    sample->maxDistance = maxDistance;
    return true;
}

// Detaches buffers from channels that have finished, and deletes replaced buffers that no
// channel holds any more.
void CAudioDevice::ReleaseIdleBuffers(AudioSample& sample)
{
    // A finished channel keeps its buffer attached until somebody detaches it, and so would hold a
    // retired buffer for ever.
    for (Channel& ch : m_channels)
        if (ch.sample == &sample && !ChannelBusy(ch))
            StopChannel(ch);
    auto held = [this](ALuint buffer) {
        return std::any_of(m_channels.begin(), m_channels.end(),
                           [buffer](const Channel& ch) { return ch.buffer == buffer; });
    };
    // Buffers in use move to the front and the rest are deleted: with 5, 6 and 7 retired and 6
    // still playing, the order becomes 6, 5, 7 and the last two go.
    auto idle = std::stable_partition(sample.retired.begin(), sample.retired.end(), held);
    for (auto it = idle; it != sample.retired.end(); ++it)
        alDeleteBuffers(1, &*it);
    sample.retired.erase(idle, sample.retired.end());
}

// Puts the sample's loop points on its buffer. A buffer that a channel still plays cannot
// change, so later plays get a fresh one.
bool CAudioDevice::RefreshSampleBuffer(AudioSample& sample)
{
    // Without the extension the points are only stored, and a looping sample repeats as a whole.
    if (!m_al->loopPoints)
        return true;
    ReleaseIdleBuffers(sample);
    // OpenAL's end point is exclusive, ours inclusive: a loop over frames 0 to 999 is passed as 0
    // and 1000.
    const ALint points[2] = {sample.loopStart, sample.loopEnd + 1};
    bool inUse = std::any_of(m_channels.begin(), m_channels.end(),
                             [&](const Channel& ch) { return ch.buffer == sample.buffer; });
    alGetError();
    if (!inUse) {
        alBufferiv(sample.buffer, AL_LOOP_POINTS_SOFT, points);
        return alGetError() == AL_NO_ERROR;
    }
    // Channels already playing go on with the old buffer and its old loop points. On failure the
    // sample keeps its old buffer, so it can still be played.
    ALuint fresh = 0;
    alGenBuffers(1, &fresh);
    alBufferData(fresh, PcmFormat(sample.channels), sample.pcm.data(),
                 static_cast<ALsizei>(sample.pcm.size() * sizeof(std::int16_t)), sample.rate);
    alBufferiv(fresh, AL_LOOP_POINTS_SOFT, points);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &fresh);
        return false;
    }
    // The old buffer goes on the retired list, since channels still hold it; ReleaseIdleBuffers
    // deletes it later.
    sample.retired.push_back(sample.buffer);
    sample.buffer = fresh;
    return true;
}

bool CAudioDevice::SampleSetLoopPoints(AudioSample* sample, int start, int end)
{
    std::lock_guard lock(m_lock);
    if (!sample || start < 0 || end < start || start >= sample->frames)
        return Fail(kAudioErrInvalidParam);
    int last = static_cast<int>(sample->frames - 1);
    sample->loopStart = start;
    // An end beyond the sample is cut to its last frame, whereas a start beyond it was refused
    // above. A start equal to the end loops a single frame.
    sample->loopEnd = std::min(end, last);
    if (!RefreshSampleBuffer(*sample))
        return Fail(kAudioErrCreateBuffer);
    return true;
}

bool CAudioDevice::SampleSetMode(AudioSample* sample, unsigned mode)
{
    std::lock_guard lock(m_lock);
    unsigned loop = LoopBits(mode);
    if (!sample || (loop != kAudioLoopOff && loop != kAudioLoopNormal))
        return Fail(kAudioErrInvalidParam);
    // Read by PlaySoundEx when a channel starts, so channels already playing keep their mode.
    sample->loopMode = loop;
    return true;
}

unsigned CAudioDevice::SampleGetLength(AudioSample* sample)
{
    std::lock_guard lock(m_lock);
    return sample ? static_cast<unsigned>(sample->frames) : 0;
}

// ---- streams ----

namespace {

CAudioDecoder::Source StreamSource(unsigned mode)
{
    return (mode & kAudioMovieSound) != 0 ? CAudioDecoder::Source::MovieFile
                                          : CAudioDecoder::Source::SoundFile;
}

} // namespace

AudioStream* CAudioDevice::StreamOpen(const std::uint8_t* data, std::size_t size, unsigned mode)
{
    std::lock_guard lock(m_lock);
    if (!m_initialized) {
        Fail(kAudioErrUninitialized);
        return nullptr;
    }
    return StreamOpen(std::make_unique<CAudioDecoder>(data, size, 0, StreamSource(mode)), mode);
}

AudioStream* CAudioDevice::StreamOpenFile(const std::filesystem::path& file, unsigned mode)
{
    std::lock_guard lock(m_lock);
    if (!m_initialized) {
        Fail(kAudioErrUninitialized);
        return nullptr;
    }
    auto decoder = std::make_unique<CAudioDecoder>(file, 0, StreamSource(mode));
    if (decoder->IsFileMissing()) {
        Fail(kAudioErrFileNotFound);
        return nullptr;
    }
    return StreamOpen(std::move(decoder), mode);
}

// With the lock held.
AudioStream* CAudioDevice::StreamOpen(std::unique_ptr<CAudioDecoder> decoder, unsigned mode)
{
    if (!decoder->IsOpen()) {
        Fail(kAudioErrFileFormat);
        return nullptr;
    }
    auto stream = std::make_unique<AudioStream>();
    stream->decoder = std::move(decoder);
    stream->rate = stream->decoder->GetRate();
    stream->channels = stream->decoder->GetChannels();
    stream->lengthFrames = stream->decoder->GetLengthFrames();
    stream->loopMode = LoopBits(mode) == kAudioLoopNormal ? kAudioLoopNormal : kAudioLoopOff;
    // The configured time is shared among the four buffers: 200 ms at 44100 Hz is 8820 frames, so
    // 2205 each. Short settings are raised to the minimum.
    stream->bufferFrames = std::max<int>(
        kMinStreamBufferFrames,
        static_cast<int>(static_cast<std::int64_t>(stream->rate) * m_streamBufferMs / 1000 /
                         kStreamBuffers));
    stream->scratch.resize(static_cast<std::size_t>(stream->bufferFrames) * stream->channels);
    alGetError();
    alGenBuffers(kStreamBuffers, stream->buffers);
    if (alGetError() != AL_NO_ERROR) {
        Fail(kAudioErrCreateBuffer);
        return nullptr;
    }
    m_streams.push_back(std::move(stream));
    return m_streams.back().get();
}

// Decodes the next piece of the stream into `buffer`, following the loop points and count.
bool CAudioDevice::FillStreamBuffer(AudioStream& s, unsigned buffer)
{
    int got = 0;
    // For a loop from 100 to 999 and 2048 frames to fill from the start: 1000 frames are read,
    // then a jump back to 100, 900 more, another jump and the last 148. The loop is thus joined
    // inside a buffer, without a gap.
    while (got < s.bufferFrames && !s.ended) {
        bool looping = s.loopMode == kAudioLoopNormal && s.loopsLeft != 0;
        bool bounded = looping && s.loopEnd >= 0;
        std::int64_t pos = s.decoder->GetPosition();
        // The position can already lie beyond the loop's end when the points were changed during
        // play; nothing is read then and the jump back comes at once.
        if (!bounded || pos <= s.loopEnd) {
            int limit = s.bufferFrames - got;
            if (bounded)
                limit = static_cast<int>(
                    std::min<std::int64_t>(limit, std::int64_t{s.loopEnd} + 1 - pos));
            int n = s.decoder->Read(s.scratch.data() + static_cast<std::size_t>(got) * s.channels,
                                    limit);
            got += n;
            if (n == limit)
                continue;
        }
        // The end of the file or of the loop. A pass that gave nothing ends the stream.
        if (!looping || s.decoder->GetPosition() <= s.loopStart || !s.decoder->Seek(s.loopStart)) {
            // Without the position test above, a loop start at or behind the end of the file would
            // seek and read nothing for ever.
            s.ended = true;
            break;
        }
        // Once the count reaches 0, the loop's end no longer bounds the reads and the rest of the
        // file plays.
        if (s.loopsLeft > 0)
            --s.loopsLeft;
    }
    if (got == 0)
        return false;
    alBufferData(buffer, PcmFormat(s.channels), s.scratch.data(),
                 static_cast<ALsizei>(static_cast<std::size_t>(got) * s.channels *
                                      sizeof(std::int16_t)),
                 s.rate);
    return true;
}

int CAudioDevice::StreamPlay(int channel, AudioStream* stream, bool paused)
{
    std::lock_guard lock(m_lock);
    if (!m_initialized) {
        Fail(kAudioErrUninitialized);
        return -1;
    }
    if (!stream) {
        Fail(kAudioErrInvalidParam);
        return -1;
    }
    // Stopped before a channel is chosen, so that the one it was playing on can be picked again.
    StopStreamLocked(*stream);
    int index = AllocateChannel(channel);
    if (index < 0) {
        Fail(kAudioErrChannelAlloc);
        return -1;
    }
    // Seek reopens the decoder even for frame 0, so a stream that has not been read yet skips it.
    if (stream->decoder->GetPosition() != 0 && !stream->decoder->Seek(0)) {
        Fail(kAudioErrFileBad);
        return -1;
    }
    Channel& ch = m_channels[index];
    // The link between channel and stream is set before ApplyGain and the fills, which depend on
    // it and on the fresh loop count.
    ch.stream = stream;
    stream->channel = index;
    stream->active = true;
    stream->ended = false;
    stream->loopsLeft = stream->loopCount;
    alSourcei(ch.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(ch.source, AL_ROLLOFF_FACTOR, 0.0f);
    PlaceChannel(ch);
    ApplyGain(ch);
    // Buffers are filled before the source starts, so it has sound at once. A short stream may
    // fill only some of them; the others are not needed again in this play.
    for (ALuint buffer : stream->buffers) {
        if (!FillStreamBuffer(*stream, buffer))
            break;
        alSourceQueueBuffers(ch.source, 1, &buffer);
    }
    if (paused)
        ch.holdPaused = true;
    else
        alSourcePlay(ch.source);
    int handle = MakeHandle(index);
    m_wake.notify_all();
    return handle;
}

// Frees the stream's channel and breaks the link on both sides; the caller holds m_lock. The
// decoder stays where it is, and StreamPlay rewinds it.
void CAudioDevice::StopStreamLocked(AudioStream& stream)
{
    if (!stream.active)
        return;
    Channel& ch = m_channels[stream.channel];
    alSourceStop(ch.source);
    alSourcei(ch.source, AL_BUFFER, 0);
    ch.stream = nullptr;
    ch.holdPaused = false;
    stream.active = false;
    stream.channel = -1;
}

void CAudioDevice::ServiceStreamLocked(AudioStream& s)
{
    if (!s.active)
        return;
    Channel& ch = m_channels[s.channel];
    ALint processed = 0;
    alGetSourcei(ch.source, AL_BUFFERS_PROCESSED, &processed);
    // Each buffer played out is refilled and queued again behind the others. After the end of the
    // stream they are only taken off, so the queue runs empty.
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(ch.source, 1, &buffer);
        if (!s.ended && FillStreamBuffer(s, buffer))
            alSourceQueueBuffers(ch.source, 1, &buffer);
    }
    ALint queued = 0;
    ALint state = AL_STOPPED;
    alGetSourcei(ch.source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(ch.source, AL_SOURCE_STATE, &state);
    // An empty queue means the last piece has been heard, so only now is the channel given up.
    if (queued == 0) {
        StopStreamLocked(s);
        return;
    }
    // Restart after an underrun.
    if (state == AL_STOPPED && !ch.holdPaused)
        alSourcePlay(ch.source);
}

void CAudioDevice::ServiceStreams()
{
    std::lock_guard lock(m_lock);
    for (auto& stream : m_streams)
        ServiceStreamLocked(*stream);
}

bool CAudioDevice::StreamStop(AudioStream* stream)
{
    std::lock_guard lock(m_lock);
    if (!stream)
        return Fail(kAudioErrInvalidParam);
    // The stream stays open and can be played again from its start.
    StopStreamLocked(*stream);
    return true;
}

bool CAudioDevice::StreamClose(AudioStream* stream)
{
    std::lock_guard lock(m_lock);
    // Looked up by address first, so a stream that is already closed is reported as an error and
    // not touched.
    auto it = std::find_if(m_streams.begin(), m_streams.end(),
                           [stream](const auto& s) { return s.get() == stream; });
    if (it == m_streams.end())
        return Fail(kAudioErrInvalidParam);
    StopStreamLocked(*stream);
    alDeleteBuffers(kStreamBuffers, stream->buffers);
    m_streams.erase(it);
    return true;
}

bool CAudioDevice::StreamSetLoopPoints(AudioStream* stream, int start, int end)
{
    std::lock_guard lock(m_lock);
    if (!stream || start < 0 || (end >= 0 && end < start))
        return Fail(kAudioErrInvalidParam);
    // Takes effect with the next buffer filled; what is already queued still plays with the old
    // points. The end is not checked against the file's length, as FillStreamBuffer also jumps
    // back when the file ends first.
    stream->loopStart = start;
    stream->loopEnd = end;
    return true;
}

bool CAudioDevice::StreamSetLoopCount(AudioStream* stream, int count)
{
    std::lock_guard lock(m_lock);
    if (!stream)
        return Fail(kAudioErrInvalidParam);
    stream->loopCount = count;
    // Sets the running play as well, which then makes `count` more jumps from here on.
    stream->loopsLeft = count;
    return true;
}

bool CAudioDevice::StreamSetMode(AudioStream* stream, unsigned mode)
{
    std::lock_guard lock(m_lock);
    unsigned loop = LoopBits(mode);
    if (!stream || (loop != kAudioLoopOff && loop != kAudioLoopNormal))
        return Fail(kAudioErrInvalidParam);
    // Unlike a sample's, a stream's mode also changes the current play, since FillStreamBuffer
    // reads it for each piece.
    stream->loopMode = loop;
    return true;
}

int CAudioDevice::StreamGetLengthMs(AudioStream* stream)
{
    std::lock_guard lock(m_lock);
    if (!stream || stream->rate <= 0)
        return 0;
    // The length comes from the file and may be anything.
    if (stream->lengthFrames / stream->rate >= INT_MAX / 1000)
        return INT_MAX;
    // The test above keeps the result within an int: 1000000 frames at 44100 Hz give 22675 ms,
    // while 2147483 seconds or more are reported as INT_MAX. An unknown length gives 0.
    return static_cast<int>(stream->lengthFrames * 1000 / stream->rate);
}

int CAudioDevice::StreamGetFrequency(AudioStream* stream)
{
    std::lock_guard lock(m_lock);
    return stream ? stream->rate : 0;
}
