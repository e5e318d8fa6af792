// The OpenAL devices of voice chat. Playback opens a device and context of its own so that it
// never disturbs the game's sound device: its calls run with voice's context made current for
// the calling thread only, and the thread's previous context is put back after them.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/audio/QuietSoundLibraries.h"
#include "platform/voice/VoiceDevices.h"

namespace platform::voice {
namespace {

constexpr ALCsizei kCaptureBufferSamples = kSampleRate;  // one second
constexpr size_t kQueuedFrames = 4;                        // 80 ms ahead of the loudspeaker

// Start, Read and Stop share one device pointer, and null means stopped. In that state Read gives
// 0 and Stop does nothing, so the destructor can call Stop whether or not it ran before.
class OpenAlCapture final : public AudioCapture {
public:
    ~OpenAlCapture() override { Stop(); }

    bool Start() override {
        if (m_device != nullptr) return true;
        QuietSoundLibraries();
        m_device = alcCaptureOpenDevice(nullptr, kSampleRate, AL_FORMAT_MONO16, kCaptureBufferSamples);
        if (m_device == nullptr) return false;
        alcCaptureStart(m_device);
        return alcGetError(m_device) == ALC_NO_ERROR;
    }

    void Stop() override {
        if (m_device == nullptr) return;
        alcCaptureStop(m_device);
        alcCaptureCloseDevice(m_device);
        m_device = nullptr;
    }

    size_t Read(int16_t* samples, size_t max) override {
        if (m_device == nullptr || samples == nullptr) return 0;
        ALCint available = 0;
        alcGetIntegerv(m_device, ALC_CAPTURE_SAMPLES, 1, &available);
        // OpenAL refuses a request for more samples than it holds, so the count is capped by both
        // sides. With 500 recorded and max 320, this takes 320 and leaves 180 for the next read. A
        // negative count is raised to 0 before the cast, which would otherwise turn it into a huge
        // size.
        const size_t count = std::min(static_cast<size_t>(std::max(available, 0)), max);
        if (count > 0) alcCaptureSamples(m_device, samples, static_cast<ALCsizei>(count));
        return count;
    }

private:
    ALCdevice* m_device = nullptr;
};

// Plays on the sound card, or on a loopback device when made with a loopback rate.
class OpenAlPlayback final : public LoopbackVoicePlayback {
public:
    explicit OpenAlPlayback(int loopbackRate = 0) : m_loopbackRate(loopbackRate) {}
    ~OpenAlPlayback() override { Stop(); }

    bool Start() override {
        if (m_context != nullptr) return true;
        QuietSoundLibraries();
        // Without thread contexts, making voice's context current would switch it for the whole
        // process, the game's sound included, so Start gives up instead.
        if (!alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) return false;
        m_setThreadContext = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
        m_getThreadContext = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
        if (m_setThreadContext == nullptr || m_getThreadContext == nullptr) return false;
        if (!OpenDevice()) return false;
        // Name and value pairs ended by 0. A loopback device has no hardware format to follow, so
        // the context must be told what Render will produce: stereo, 16-bit, at m_loopbackRate.
        const ALCint loopbackFormat[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                         ALC_SHORT_SOFT, ALC_FREQUENCY, m_loopbackRate, 0};
        m_context = alcCreateContext(m_device, m_loopbackRate > 0 ? loopbackFormat : nullptr);
        if (m_context == nullptr) {
            // Stop returns early while m_context is null, so the device has to be closed here or
            // it would stay open.
            alcCloseDevice(m_device);
            m_device = nullptr;
            return false;
        }
        return true;
    }

    void Stop() override {
        if (m_context == nullptr) return;
        {
            // Sources and buffers belong to voice's context and device, so they are deleted while
            // that context is current. The inner scope then puts the thread's previous context
            // back before voice's is destroyed.
            Current current(*this);
            for (auto& [talker, stream] : m_streams) Delete(stream);
        }
        m_streams.clear();
        // The context goes before its device, since OpenAL won't close a device that still has
        // contexts.
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
        m_context = nullptr;
        m_device = nullptr;
    }

    // Moves the buffers that have finished playing back to the free list and returns that list's
    // length. A new talker gets 4; after three calls to Play with nothing finished, the answer is
    // 1. This is the one place where buffers are recycled, so call it before Play.
    size_t FramesWanted(uint32_t talker) override {
        if (m_context == nullptr) return 0;
        Current current(*this);
        Stream* stream = Find(talker);
        if (stream == nullptr) return 0;
        ALint processed = 0;
        alGetSourcei(stream->source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(stream->source, 1, &buffer);
            stream->free.push_back(buffer);
        }
        return stream->free.size();
    }

    size_t SamplesQueued(uint32_t talker) override {
        const auto found = m_streams.find(talker);
        if (m_context == nullptr || found == m_streams.end()) return 0;
        Current current(*this);
        const Stream& stream = found->second;
        ALint queued = 0, processed = 0, state = AL_STOPPED, offset = 0;
        alGetSourcei(stream.source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(stream.source, AL_BUFFERS_PROCESSED, &processed);
        alGetSourcei(stream.source, AL_SOURCE_STATE, &state);
        // A source that isn't playing, or whose queued buffers are all played, has nothing left to
        // sound.
        if (state != AL_PLAYING || queued <= processed) return 0;
        // The offset counts from the first buffer still queued, played ones included.
        alGetSourcei(stream.source, AL_SAMPLE_OFFSET, &offset);
        // With 3 buffers queued and an offset of 400, the total is 960 samples and 560 are still
        // to play.
        const auto total = static_cast<ALint>(kFrameSamples) * queued;
        return offset < total ? static_cast<size_t>(total - offset) : 0;
    }

    bool Render(int16_t* out, size_t frames) override {
        if (m_context == nullptr || m_renderSamples == nullptr || out == nullptr) return false;
        // Rendering works on the device rather than on the current context, so no Current is
        // needed here.
        m_renderSamples(m_device, out, static_cast<ALCsizei>(frames));
        return true;
    }

    // Fills one free buffer and queues it behind the talker's others. With no free buffer the
    // frame is dropped. Played buffers stay queued until FramesWanted takes them off, and a
    // stopped source starts again from the head of its queue, so FramesWanted has to come first.
    void Play(uint32_t talker, const int16_t* frame) override {
        if (m_context == nullptr || frame == nullptr) return;
        Current current(*this);
        Stream* stream = Find(talker);
        if (stream == nullptr || stream->free.empty()) return;
        const ALuint buffer = stream->free.back();
        stream->free.pop_back();
        // OpenAL copies the samples, so the caller may reuse frame as soon as Play returns.
        alBufferData(buffer, AL_FORMAT_MONO16, frame, static_cast<ALsizei>(kFrameSamples * sizeof(int16_t)), kSampleRate);
        alSourceQueueBuffers(stream->source, 1, &buffer);
        ALint state = AL_STOPPED;
        alGetSourcei(stream->source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(stream->source);  // a stream that ran dry starts again
    }

    void Remove(uint32_t talker) override {
        const auto found = m_streams.find(talker);
        if (m_context == nullptr || found == m_streams.end()) return;
        Current current(*this);
        Delete(found->second);
        m_streams.erase(found);
    }

private:
    // One talker's source and its four buffers. The array keeps every buffer name for deletion;
    // free lists those not queued on the source at the moment.
    struct Stream {
        ALuint source = 0;
        ALuint buffers[kQueuedFrames] = {};
        std::vector<ALuint> free;
    };

    // Voice's context, current on this thread for the scope.
    class Current {
    public:
        // Remembers the thread's context before replacing it. That may be null, and setting null
        // again in the destructor returns the thread to the process-wide context.
        explicit Current(OpenAlPlayback& owner) : m_owner(owner), m_previous(owner.m_getThreadContext()) {
            m_owner.m_setThreadContext(m_owner.m_context);
        }
        ~Current() { m_owner.m_setThreadContext(m_previous); }
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;

    private:
        OpenAlPlayback& m_owner;
        ALCcontext* m_previous;
    };

    // Opens the default sound card for a rate of 0 or less, else a loopback device.
    // m_renderSamples is set only on the loopback path, which is why Render returns false on a
    // sound card.
    bool OpenDevice() {
        if (m_loopbackRate <= 0) {
            m_device = alcOpenDevice(nullptr);
            return m_device != nullptr;
        }
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
        const auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        m_renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoopback == nullptr || m_renderSamples == nullptr) return false;
        m_device = openLoopback(nullptr);
        return m_device != nullptr;
    }

    // Returns the talker's stream, making it on first use; voice's context must be current. When
    // OpenAL can't supply the source or buffers, nothing is stored, so a later call tries again.
    Stream* Find(uint32_t talker) {
        const auto found = m_streams.find(talker);
        if (found != m_streams.end()) return &found->second;
        Stream stream;
        // Clears any older error, so that the check below speaks only for alGenSources.
        alGetError();
        alGenSources(1, &stream.source);
        if (alGetError() != AL_NO_ERROR) return nullptr;
        alGenBuffers(static_cast<ALsizei>(kQueuedFrames), stream.buffers);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &stream.source);
            return nullptr;
        }
        // The position is taken relative to the listener, so the voice stays at the listener
        // wherever the listener is placed.
        alSourcei(stream.source, AL_SOURCE_RELATIVE, AL_TRUE);
        stream.free.assign(stream.buffers, stream.buffers + kQueuedFrames);
        // Map entries keep their address while others come and go, so the returned pointer holds
        // until this talker is removed.
        return &m_streams.emplace(talker, std::move(stream)).first->second;
    }

    // The order matters: a buffer still attached to a source can't be deleted, so the source is
    // stopped and its queue detached first. The caller has made voice's context current.
    static void Delete(Stream& stream) {
        alSourceStop(stream.source);
        alSourcei(stream.source, AL_BUFFER, 0);
        alDeleteSources(1, &stream.source);
        alDeleteBuffers(static_cast<ALsizei>(kQueuedFrames), stream.buffers);
    }

    int m_loopbackRate = 0;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    LPALCRENDERSAMPLESSOFT m_renderSamples = nullptr;
    PFNALCSETTHREADCONTEXTPROC m_setThreadContext = nullptr;
    PFNALCGETTHREADCONTEXTPROC m_getThreadContext = nullptr;
    std::map<uint32_t, Stream> m_streams;
};

}  // namespace

// Making the objects doesn't touch OpenAL; a missing device shows only when Start returns false.
VoiceDevices OpenVoiceDevices() {
    VoiceDevices devices;
    devices.capture = std::make_unique<OpenAlCapture>();
    devices.playback = std::make_unique<OpenAlPlayback>();
    return devices;
}

std::unique_ptr<LoopbackVoicePlayback> OpenLoopbackVoicePlayback(int rate) {
    // A rate of 0 or less would select the sound card in OpenDevice, so voice's own rate of 16000
    // stands in for it.
    return std::make_unique<OpenAlPlayback>(rate > 0 ? rate : kSampleRate);
}

}  // namespace platform::voice
