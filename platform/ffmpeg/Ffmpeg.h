#pragma once
// FFmpeg's libraries (libavformat, libavcodec, libavutil, libswscale, libswresample), opened on
// first use rather than linked: a program that plays no sound or movie never loads them, and
// one started where they are missing runs until something needs them. Code of platform/
// calls them through the table Ffmpeg() returns.
#include <cstddef>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#define GM_FFMPEG_FUNCTIONS(X)                                                                              \
    X(av_channel_layout_compare) X(av_channel_layout_copy) X(av_channel_layout_default)                     \
    X(av_channel_layout_uninit) X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free)                   \
    X(av_frame_get_buffer) X(av_frame_make_writable) X(av_frame_unref) X(av_free) X(av_freep)               \
    X(av_guess_frame_rate) X(av_interleaved_write_frame) X(av_log_set_level) X(av_malloc) X(av_max_alloc)   \
    X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts) X(av_packet_unref) X(av_read_frame)        \
    X(av_rescale) X(av_rescale_q) X(av_strdup) X(av_write_trailer) X(avcodec_alloc_context3)                \
    X(avcodec_find_encoder)                                                                                 \
    X(avcodec_find_encoder_by_name) X(avcodec_free_context) X(avcodec_open2)                                \
    X(avcodec_parameters_from_context) X(avcodec_parameters_to_context) X(avcodec_receive_frame)            \
    X(avcodec_receive_packet) X(avcodec_send_frame) X(avcodec_send_packet) X(avformat_alloc_context)        \
    X(avformat_alloc_output_context2) X(avformat_close_input) X(avformat_find_stream_info)                  \
    X(avformat_free_context) X(avformat_new_stream) X(avformat_open_input) X(avformat_write_header)         \
    X(avio_alloc_context) X(avio_close_dyn_buf) X(avio_context_free) X(avio_flush) X(avio_open_dyn_buf)     \
    X(swr_alloc_set_opts2) X(swr_convert) X(swr_free) X(swr_get_out_samples) X(swr_init)                   \
    X(sws_freeContext) X(sws_getCachedContext) X(sws_getContext) X(sws_scale)

namespace platform {

struct FfmpegApi {
#define GM_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    GM_FFMPEG_FUNCTIONS(GM_FFMPEG_POINTER)
#undef GM_FFMPEG_POINTER
};

// The libraries' functions, loaded by the first call (from any thread). Null when a library or
// one of its functions cannot be loaded: the first such call writes FfmpegError() to standard
// error, and every sound or movie that needs the libraries then fails to open.
const FfmpegApi* Ffmpeg();
// Why the libraries could not be loaded (which file, and the loader's reason); empty when they
// were, or before the first call.
std::string FfmpegError();

// The libraries' limit on one allocation holds for the whole process. Each kind of decoding
// asks for the largest block it needs; the limit only grows, to the largest asked, so that one
// kind never refuses the ordinary blocks of another. Nothing without the libraries.
void AllowFfmpegBlocksOf(std::size_t bytes);

// Loads the libraries from these files (in this order) into api; false with error naming the
// file or function that is missing. Ffmpeg() calls it with the libraries the program was built
// against.
bool LoadFfmpeg(const char* const* files, int count, FfmpegApi& api, std::string& error);

// The file names Ffmpeg() loads; a test's child process may name others before its first call.
void SetFfmpegFilesForTest(const char* const* files, int count);

}  // namespace platform
