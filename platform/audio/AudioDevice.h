#pragma once
// The sound device: samples, channels, 2D and 3D playback around one listener, and streams
// decoded on a thread of the device's own. Calls and values follow the FSOUND interface the
// sound manager was written against; positions are given in the engine's left-handed
// coordinates and converted here. Built on OpenAL Soft, decoding through CAudioDecoder.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Channel arguments.
constexpr int kAudioFree = -1;  // any free channel
constexpr int kAudioAll = -3;   // every channel
// Pan argument: keep a stereo sound's own channels.
constexpr int kAudioStereoPan = -1;

// Mode bits (sample load, sample and stream modes).
constexpr unsigned kAudioLoopOff = 0x1;
constexpr unsigned kAudioLoopNormal = 0x2;
constexpr unsigned kAudioNormal = 0x130;  // 16 bits, signed, mono
constexpr unsigned kAudioHw3D = 0x1000;
constexpr unsigned kAudioLoadMemory = 0x8000;
constexpr unsigned kAudioMpegAccurate = 0x20000;
constexpr unsigned kAudioHw2D = 0x80000;
// Stream mode of this device only: the image is a movie whose MPEG audio track is played.
constexpr unsigned kAudioMovieSound = 0x40000000;

// Output types.
enum AudioOutput : int {
    kAudioOutputNoSound = 0,
    kAudioOutputWinMM = 1,
    kAudioOutputDSound = 2,
    kAudioOutputA3D = 3,
};

// Speaker modes.
constexpr int kAudioSpeakerMono = 2;
constexpr int kAudioSpeakerStereo = 4;

// Error codes, in the numbering of the interface the engine knows.
enum AudioError : int {
    kAudioErrNone = 0,
    kAudioErrBusy = 1,
    kAudioErrUninitialized = 2,
    kAudioErrInit = 3,
    kAudioErrAllocated = 4,
    kAudioErrPlay = 5,
    kAudioErrOutputFormat = 6,
    kAudioErrCooperativeLevel = 7,
    kAudioErrCreateBuffer = 8,
    kAudioErrFileNotFound = 9,
    kAudioErrFileFormat = 10,
    kAudioErrFileBad = 11,
    kAudioErrMemory = 12,
    kAudioErrVersion = 13,
    kAudioErrInvalidParam = 14,
    kAudioErrNoEax = 15,
    kAudioErrChannelAlloc = 16,
    kAudioErrRecord = 17,
    kAudioErrMediaPlayer = 18,
};

struct AudioVector {
    float x, y, z;
};

class CAudioDecoder;
struct AudioSample;
struct AudioStream;

// How the device is opened. The defaults open the output device chosen by SetOutput and
// SetDriver. Tests and tools use the others.
struct AudioDeviceOptions {
    // Render into memory through RenderLoopback instead of a sound card.
    bool loopback = false;
    // Open this device name instead of the selected driver (a missing name fails Init).
    std::string deviceName;
};

class CAudioDevice {
public:
    // Options of devices built without explicit ones (tests and tools set them up front).
    static void SetDefaultOptions(const AudioDeviceOptions& options);
    static AudioDeviceOptions GetDefaultOptions();

    explicit CAudioDevice(AudioDeviceOptions options = GetDefaultOptions());
    ~CAudioDevice();
    CAudioDevice(const CAudioDevice&) = delete;
    CAudioDevice& operator=(const CAudioDevice&) = delete;

    // Before Init.
    bool SetBufferSize(int ms);
    bool StreamSetBufferSize(int ms);
    bool SetOutput(int output);
    int GetOutput() const;
    int GetNumDrivers();
    std::string GetDriverName(int index);
    bool SetDriver(int index);

    bool Init(int rate, int maxChannels, unsigned flags);
    // Stops every channel and frees every sample and stream left, then closes the device.
    void Close();
    bool IsInitialized() const;
    int GetError() const;

    // kAudioSpeakerMono: every channel sounds alike on both sides (3D channels keep their
    // distance attenuation); any other mode is stereo.
    void SetSpeakerMode(int mode);
    void SetSFXMasterVolume(int volume);
    void Set3DRolloffFactor(float factor);
    // Units per metre (the speed of sound in units, so the Doppler shift); above 0.
    void Set3DDistanceFactor(float factor);
    void Set3DDopplerFactor(float factor);
    void Set3DListenerAttributes(const AudioVector* position, const AudioVector* velocity,
                                 float fx, float fy, float fz, float tx, float ty, float tz);
    void Update();

    // Largest decoded sample: the most one sound buffer takes, whose size is a signed 32-bit
    // count of bytes (46 minutes of 16-bit stereo at 192 kHz, over three hours at 44.1 kHz). A
    // sample is held whole in memory, at its file's own rate.
    static constexpr std::size_t kMaxSampleBytes = std::size_t(INT32_MAX);

    // Samples, loaded from a file image in memory, or from a file read as it is decoded.
    AudioSample* SampleLoad(int index, const std::uint8_t* data, std::size_t size, unsigned mode);
    AudioSample* SampleLoadFile(int index, const std::filesystem::path& file, unsigned mode);
    void SampleFree(AudioSample* sample);
    bool SampleSetMinMaxDistance(AudioSample* sample, float minDistance, float maxDistance);
    bool SampleSetLoopPoints(AudioSample* sample, int start, int end);
    bool SampleSetMode(AudioSample* sample, unsigned mode);
    unsigned SampleGetLength(AudioSample* sample);

    // Channels. Handles returned by PlaySoundEx and StreamPlay carry a generation: once the
    // channel has been given to another sound, the old handle no longer reaches it.
    int PlaySoundEx(int channel, AudioSample* sample, bool paused);
    bool StopSound(int channel);
    bool SetVolume(int channel, int volume);
    bool SetPaused(int channel, bool paused);
    bool SetPan(int channel, int pan);
    bool SetFrequency(int channel, int hz);
    bool Set3DAttributes(int channel, const AudioVector* position, const AudioVector* velocity);
    bool IsPlaying(int channel);

    // Streams, decoded from a file image in memory that the caller keeps until StreamClose, or
    // from a file read as the stream plays (never held whole).
    AudioStream* StreamOpen(const std::uint8_t* data, std::size_t size, unsigned mode);
    AudioStream* StreamOpenFile(const std::filesystem::path& file, unsigned mode);
    int StreamPlay(int channel, AudioStream* stream, bool paused);
    bool StreamStop(AudioStream* stream);
    bool StreamClose(AudioStream* stream);
    bool StreamSetLoopPoints(AudioStream* stream, int start, int end);
    bool StreamSetLoopCount(AudioStream* stream, int count);
    bool StreamSetMode(AudioStream* stream, unsigned mode);
    int StreamGetLengthMs(AudioStream* stream);
    int StreamGetFrequency(AudioStream* stream);

    // Loopback devices: mixes `frames` stereo 16-bit frames into out.
    bool RenderLoopback(std::int16_t* out, int frames);
    // Refills the queues of playing streams (the stream thread does this on its own).
    void ServiceStreams();

private:
    AudioSample* SampleLoad(int index, CAudioDecoder& decoder, unsigned mode);
    AudioStream* StreamOpen(std::unique_ptr<CAudioDecoder> decoder, unsigned mode);
    struct Channel;
    struct Backend;

    bool OpenOutput(int rate);
    void StartThreads();
    void StopThreads();
    void StreamThreadMain();
    void PaceThreadMain();

    Channel* FindChannel(int handle);
    int AllocateChannel(int requested);
    bool ChannelBusy(const Channel& ch) const;
    int MakeHandle(int index);
    void ResetChannel(Channel& ch);
    void ApplyGain(Channel& ch);
    void PlaceChannel(Channel& ch);
    void ApplyLoop(Channel& ch);
    bool StopChannel(Channel& ch);
    void ReleaseIdleBuffers(AudioSample& sample);
    bool RefreshSampleBuffer(AudioSample& sample);
    void StopStreamLocked(AudioStream& stream);
    bool FillStreamBuffer(AudioStream& stream, unsigned buffer);
    void ServiceStreamLocked(AudioStream& stream);
    bool Fail(int error);

    AudioDeviceOptions m_options;
    std::unique_ptr<Backend> m_al;
    mutable std::recursive_mutex m_lock;
    int m_error = kAudioErrNone;
    bool m_initialized = false;

    int m_bufferMs = 50;
    int m_streamBufferMs = 1000;
    int m_output = kAudioOutputDSound;
    int m_driver = 0;
    int m_speakerMode = kAudioSpeakerStereo;
    int m_sfxMaster = 255;
    float m_rolloff = 1.0f;
    float m_distanceFactor = 1.0f;  // units per metre
    AudioVector m_listener{0, 0, 0};
    int m_rate = 44100;

    std::vector<Channel> m_channels;
    std::vector<std::unique_ptr<AudioSample>> m_samples;
    std::vector<std::unique_ptr<AudioStream>> m_streams;

    std::thread m_streamThread;
    std::thread m_paceThread;
    std::condition_variable_any m_wake;
    bool m_stopThreads = false;
};
