#pragma once
// The bytes a demuxer reads through its own I/O context: a file image held in memory, or a
// regular file read where the demuxer asks, a block at a time (never held whole). No protocol
// and no file name reach the libraries.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/ffmpeg/Ffmpeg.h"

namespace platform {

class CFfmpegSource {
public:
    // The caller keeps the image alive while the source exists.
    CFfmpegSource(const std::uint8_t* data, std::size_t size);
    // Opens a regular file only (a pipe or device is refused without waiting for a writer).
    explicit CFfmpegSource(const std::filesystem::path& file);
    ~CFfmpegSource();
    CFfmpegSource(const CFfmpegSource&) = delete;
    CFfmpegSource& operator=(const CFfmpegSource&) = delete;

    // The file could not be opened as a regular file.
    bool IsMissing() const { return m_missing; }
    std::size_t Size() const { return m_size; }

    // An I/O context that reads the source from its start; null when it cannot be made (or the
    // source is missing or empty). Give it back with CloseContext.
    AVIOContext* OpenContext(const FfmpegApi& av);
    static void CloseContext(const FfmpegApi& av, AVIOContext*& io);

private:
    static int ReadPacket(void* opaque, std::uint8_t* buf, int bufSize);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    int m_fd = -1;  // the file, or -1 for an image in memory
    bool m_missing = false;
};

}  // namespace platform
