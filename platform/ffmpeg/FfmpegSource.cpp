/*
 * Feeds an FFmpeg demuxer through read and seek callbacks, from a memory image or an open file
 * descriptor. OpenContext hands this object to the callbacks as their opaque pointer, so it must
 * outlive the context. Both callbacks work on the single position m_pos, so two contexts open at
 * once would disturb each other. The size is taken at construction and bounds reads and seeks.
 */
#include "platform/ffmpeg/FfmpegSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kIoBufferSize = 4096;

}  // namespace

CFfmpegSource::CFfmpegSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(data ? size : 0) {}

CFfmpegSource::CFfmpegSource(const std::filesystem::path& file) {
    // Non-blocking so that opening a pipe does not wait for a writer.
    m_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A descriptor that opened but is no regular file stays in m_fd, and the destructor closes
        // it.
        m_missing = true;
        return;
    }
    m_size = static_cast<std::size_t>(info.st_size);
}

CFfmpegSource::~CFfmpegSource() {
    if (m_fd >= 0) ::close(m_fd);
}

AVIOContext* CFfmpegSource::OpenContext(const FfmpegApi& av) {
    if (m_missing || m_size == 0) return nullptr;
    m_pos = 0;
    auto* buffer = static_cast<unsigned char*>(av.av_malloc(kIoBufferSize));
    if (!buffer) return nullptr;
    AVIOContext* io = av.avio_alloc_context(buffer, kIoBufferSize, 0, this, ReadPacket, nullptr, Seek);
    // Without a context nothing else owns the buffer.
    if (!io) av.av_free(buffer);
    return io;
}

void CFfmpegSource::CloseContext(const FfmpegApi& av, AVIOContext*& io) {
    if (!io) return;
    // FFmpeg may have replaced the buffer from OpenContext, so the context's current one is freed,
    // and before the context that points to it.
    av.av_freep(&io->buffer);
    av.avio_context_free(&io);
}

int CFfmpegSource::ReadPacket(void* opaque, std::uint8_t* buf, int bufSize) {
    auto* s = static_cast<CFfmpegSource*>(opaque);
    // Seek keeps m_pos within m_size, so the subtraction cannot wrap. With 10000 bytes and m_pos
    // at 8192, a request for 4096 gives 1808.
    std::size_t n = std::min(s->m_size - s->m_pos, static_cast<std::size_t>(std::max(bufSize, 0)));
    if (n == 0) return AVERROR_EOF;
    if (s->m_fd >= 0) {
        ssize_t got;
        do
            got = ::pread(s->m_fd, buf, n, static_cast<off_t>(s->m_pos));
        while (got < 0 && errno == EINTR);
        if (got <= 0) return AVERROR_EOF;  // the file shrank or cannot be read: its end
        n = static_cast<std::size_t>(got);
    } else {
        std::memcpy(buf, s->m_data + s->m_pos, n);
    }
    s->m_pos += n;
    return static_cast<int>(n);
}

std::int64_t CFfmpegSource::Seek(void* opaque, std::int64_t offset, int whence) {
    auto* s = static_cast<CFfmpegSource*>(opaque);
    std::int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
        // A size query leaves the position alone.
        case AVSEEK_SIZE: return static_cast<std::int64_t>(s->m_size);
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<std::int64_t>(s->m_pos); break;
        case SEEK_END: base = static_cast<std::int64_t>(s->m_size); break;
        default: return -1;
    }
    // Checked before adding, as signed overflow is undefined; base is never negative, so a
    // negative offset cannot underflow.
    if (offset > INT64_MAX - base) return -1;
    const std::int64_t target = base + offset;
    // The end itself is a valid target; the next read there returns AVERROR_EOF.
    if (target < 0 || target > static_cast<std::int64_t>(s->m_size)) return -1;
    s->m_pos = static_cast<std::size_t>(target);
    return target;
}

}  // namespace platform
