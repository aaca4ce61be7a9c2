// video.cpp - writes the intro's frames as a video file, through FFmpeg's libraries.
#include "video.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "../display/present.h"
#include "../display/redraw.h"
#include "yuv_tiles.h"

namespace video {

namespace {

// One tick of the display's clock, 1000 / REFRESH_MILLIHERTZ seconds, in lowest terms.
constexpr int64_t TICK_GCD = std::gcd((int64_t)1000, vga::REFRESH_MILLIHERTZ);
const AVRational TICK{(int)(1000 / TICK_GCD), (int)(vga::REFRESH_MILLIHERTZ / TICK_GCD)};

struct Kind {
    const char *extension, *muxer, *encoder;
};
// By Format.
const Kind KINDS[] = {{"mkv", "matroska", "ffv1"},
                      {"apng", "apng", "apng"},
                      {"webm", "webm", "libvpx-vp9"},
                      {"mp4", "mp4", "libx264"}};

const Kind &kind(Format f)
{
    return KINDS[(int)f];
}

// Whether a library said an allocation failed. Its log is not shown: every failure is reported as
// one line of our own.
std::atomic<bool> allocation_failed{false};

extern "C" void read_log(void *, int level, const char *format, va_list arguments)
{
    if (level > AV_LOG_ERROR)
        return;
    char line[256];
    std::vsnprintf(line, sizeof line, format, arguments);
    for (char &c : line)
        c = (char)std::tolower((unsigned char)c);
    if (std::strstr(line, "alloc"))
        allocation_failed = true;
}

std::string av_message(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

bool format_of(const std::string &path, Format &format)
{
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string ext = path.substr(dot + 1);
    for (char &c : ext)
        c = (char)std::tolower((unsigned char)c);
    if (ext == "png")
        ext = "apng";
    for (int i = 0; i < (int)(sizeof KINDS / sizeof KINDS[0]); i++) {
        if (ext == KINDS[i].extension) {
            format = (Format)i;
            return true;
        }
    }
    return false;
}

bool is_scaled(Format format)
{
    return format == Format::VP9_WEBM || format == Format::H264_MP4;
}

long screens_for_seconds(long seconds)
{
    return (long)(((long long)seconds * vga::REFRESH_MILLIHERTZ + 999) / 1000);
}

struct Writer::State {
    Settings settings;
    std::string name;
    int fd = -1;
    int write_errno = 0;  // why the last write failed

    AVFormatContext *format = nullptr;
    AVIOContext *io = nullptr;
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;

    // The scaled formats: the picture drawn as the window draws it, black bars around it.
    std::vector<uint32_t> canvas;
    geometry::Rect area{0, 0, 0, 0};
    display::Shown shown;
    std::vector<display::Run> runs;
    std::vector<geometry::Rect> drawn;
    redraw::Picture picture;
    YuvTiles yuv;

    vga::Palette first_dac{};
    long screens = 0;  // intro frames added
    long next = 0;     // the next video frame

    ~State()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        avformat_free_context(format);
    }

    bool fail(const std::string &why, std::string &error) const
    {
        error = name + ": " + why;
        return false;
    }
    bool fail_av(int code, std::string &error) const
    {
        if (write_errno)
            return fail(std::string("write failed: ") + std::strerror(write_errno), error);
        // The encoders report an allocation that failed as whatever their own code for it maps
        // to ("Invalid argument", "Generic error in an external library", ...), some saying so
        // in their log: when they did, or memory cannot be had now, that was the cause.
        if (code == AVERROR(ENOMEM) || allocation_failed || memory_short())
            return fail("out of memory", error);
        return fail(av_message(code), error);
    }
    static bool memory_short()
    {
        const size_t SOME = 64 << 20;  // more than any one buffer a frame needs
        void *p = std::malloc(SOME);
        std::free(p);
        return p == nullptr;
    }
};

// FFmpeg 7 (libavformat 61) hands the write callback a const buffer, older releases a plain one.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WrittenBytes = const uint8_t *;
#else
using WrittenBytes = uint8_t *;
#endif

// The file is reached through its descriptor, so that the muxer can go back and fill in sizes
// and the index where the file allows it.
static int write_bytes(void *opaque, WrittenBytes buf, int size)
{
    auto *s = static_cast<Writer::State *>(opaque);
    for (int done = 0; done < size;) {
        ssize_t n = write(s->fd, buf + done, (size_t)(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            s->write_errno = n < 0 ? errno : EIO;
            return AVERROR(s->write_errno);
        }
        done += (int)n;
    }
    return size;
}

static int read_bytes(void *opaque, uint8_t *buf, int size)
{
    auto *s = static_cast<Writer::State *>(opaque);
    ssize_t n = read(s->fd, buf, (size_t)size);
    if (n < 0)
        return AVERROR(errno);
    return n == 0 ? AVERROR_EOF : (int)n;
}

static int64_t seek_bytes(void *opaque, int64_t offset, int whence)
{
    auto *s = static_cast<Writer::State *>(opaque);
    if (whence == AVSEEK_SIZE) {
        struct stat st;
        return fstat(s->fd, &st) == 0 ? (int64_t)st.st_size : AVERROR(errno);
    }
    off_t at = lseek(s->fd, (off_t)offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : (int64_t)at;
}

Writer::Writer() = default;
Writer::~Writer() = default;

// The encoder's settings for each format, chosen for speed where the result is exact anyway and
// for quality that holds single pixels where it is not.
static void encoder_options(Format format, AVCodecContext *codec, AVDictionary **options)
{
    codec->thread_count = 2;
    switch (format) {
    case Format::FFV1_MKV:
        // Slices let both cores work on one frame. Golomb-Rice coding rather than the range
        // coder: a third less work per frame for files a third larger, which keeps a capture
        // well ahead of real time.
        av_dict_set(options, "level", "3", 0);
        av_dict_set(options, "slices", "4", 0);
        av_dict_set(options, "slicecrc", "0", 0);
        av_dict_set(options, "coder", "rice", 0);
        break;
    case Format::APNG:
        break;
    case Format::VP9_WEBM:
        // Constant quality; most of each frame is the still title, which costs almost nothing.
        codec->bit_rate = 0;
        av_dict_set(options, "crf", "18", 0);
        av_dict_set(options, "deadline", "realtime", 0);
        av_dict_set(options, "cpu-used", "8", 0);
        av_dict_set(options, "row-mt", "1", 0);
        av_dict_set(options, "tile-columns", "2", 0);
        break;
    case Format::H264_MP4:
        // superfast rather than veryfast: a third less work, so that a capture stays ahead of real
        // time on two busy cores, for files three times larger (2 Mbit/s) and sharper (48 dB
        // rather than 46).
        av_dict_set(options, "preset", "superfast", 0);
        av_dict_set(options, "crf", "18", 0);
        codec->thread_count = 0;  // x264 chooses its own threads
        break;
    }
}

bool Writer::open(std::FILE *out, const std::string &name, const Settings &settings,
                  std::string &error)
{
    s_.reset(new State);
    State &s = *s_;
    s.settings = settings;
    s.name = name;
    s.fd = fileno(out);
    std::fflush(out);
    av_log_set_callback(read_log);

    const Kind &k = kind(settings.format);
    const AVCodec *encoder = avcodec_find_encoder_by_name(k.encoder);
    if (!encoder)
        return s.fail(std::string("this FFmpeg has no ") + k.encoder + " encoder", error);
    int r = avformat_alloc_output_context2(&s.format, nullptr, k.muxer, nullptr);
    if (r < 0)
        return s.fail_av(r, error);

    const int BUFFER = 1 << 16;
    auto *buffer = static_cast<unsigned char *>(av_malloc(BUFFER));
    s.io = buffer ? avio_alloc_context(buffer, BUFFER, 1, &s, read_bytes, write_bytes, seek_bytes)
                  : nullptr;
    if (!s.io) {
        av_free(buffer);
        return s.fail("out of memory", error);
    }
    bool seekable = lseek(s.fd, 0, SEEK_CUR) >= 0;
    s.io->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;

    s.codec = avcodec_alloc_context3(encoder);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.codec || !s.frame || !s.packet)
        return s.fail("out of memory", error);

    AVCodecContext *c = s.codec;
    bool scaled = is_scaled(settings.format);
    c->width = scaled ? settings.size.w : geometry::FRAME_W;
    c->height = scaled ? settings.size.h : geometry::FRAME_H;
    c->time_base = settings.fps ? AVRational{1, settings.fps} : TICK;
    c->framerate = av_inv_q(c->time_base);
    switch (settings.format) {
    case Format::FFV1_MKV:
        c->pix_fmt = AV_PIX_FMT_0RGB32;  // 0xRRGGBB as the machine holds a 32-bit word
        // 200 lines shown on a 4:3 screen: each pixel 5/6 as wide as it is tall.
        c->sample_aspect_ratio = AVRational{5, 6};
        break;
    case Format::APNG:
        c->pix_fmt = AV_PIX_FMT_PAL8;
        break;
    default:
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->sample_aspect_ratio = AVRational{1, 1};
        c->colorspace = AVCOL_SPC_BT709;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->color_range = AVCOL_RANGE_MPEG;
        break;
    }
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary *options = nullptr;
    encoder_options(settings.format, c, &options);
    r = avcodec_open2(c, encoder, &options);
    av_dict_free(&options);
    if (r < 0)
        return s.fail_av(r, error);

    s.stream = avformat_new_stream(s.format, nullptr);
    if (!s.stream)
        return s.fail("out of memory", error);
    r = avcodec_parameters_from_context(s.stream->codecpar, c);
    if (r < 0)
        return s.fail_av(r, error);
    s.stream->time_base = c->time_base;
    s.stream->avg_frame_rate = c->framerate;
    s.stream->r_frame_rate = c->framerate;
    s.stream->sample_aspect_ratio = c->sample_aspect_ratio;

    s.frame->format = c->pix_fmt;
    s.frame->width = c->width;
    s.frame->height = c->height;
    r = av_frame_get_buffer(s.frame, 0);
    if (r < 0)
        return s.fail_av(r, error);

    if (scaled) {
        s.canvas.assign((size_t)c->width * c->height, 0);
        s.area = geometry::picture_area(settings.size);
        s.picture.resize(geometry::Size{s.area.w, s.area.h});
        s.yuv.resize(settings.size);
    }

    AVDictionary *muxer = nullptr;
    if (settings.format == Format::APNG)
        av_dict_set(&muxer, "plays", "0", 0);  // loops for ever
    // Fragments where the file cannot be gone back over. Their header waits for the first
    // fragment, so that it can hold the edit list that starts the video at 0 rather than after
    // the encoder's delay.
    if (settings.format == Format::H264_MP4 && !seekable)
        av_dict_set(&muxer, "movflags", "+frag_keyframe+empty_moov+delay_moov", 0);
    r = avformat_write_header(s.format, &muxer);
    av_dict_free(&muxer);
    if (r < 0)
        return s.fail_av(r, error);
    return true;
}

// Hands every packet the encoder has ready to the muxer.
static bool drain(Writer::State &s, std::string &error)
{
    for (;;) {
        int r = avcodec_receive_packet(s.codec, s.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return s.fail_av(r, error);
        if (s.packet->duration == 0)
            s.packet->duration = 1;  // the last frame lasts its tick too
        av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
        s.packet->stream_index = s.stream->index;
        r = av_interleaved_write_frame(s.format, s.packet);
        if (r < 0 || s.io->error < 0)
            return s.fail_av(r < 0 ? r : s.io->error, error);
    }
}

// The colour registers as 0xRRGGBB, their 6-bit levels widened as everything here shows them.
static std::array<uint32_t, 256> rgb_words(const vga::Palette &dac)
{
    return vga::packed(dac, 16, 8, 0, 0);
}

// Puts intro frame `frame` into s.frame in the encoder's pixel format.
static bool fill(Writer::State &s, const uint8_t *frame, const vga::Palette &dac)
{
    AVFrame *f = s.frame;
    switch (s.settings.format) {
    case Format::FFV1_MKV: {
        const std::array<uint32_t, 256> colours = rgb_words(dac);
        for (int y = 0; y < geometry::FRAME_H; y++) {
            auto *row = reinterpret_cast<uint32_t *>(f->data[0] + (size_t)y * f->linesize[0]);
            for (int x = 0; x < geometry::FRAME_W; x++)
                row[x] = colours[frame[y * geometry::FRAME_W + x]];
        }
        break;
    }
    case Format::APNG: {
        for (int y = 0; y < geometry::FRAME_H; y++)
            std::memcpy(f->data[0] + (size_t)y * f->linesize[0], frame + y * geometry::FRAME_W,
                        geometry::FRAME_W);
        const std::array<uint32_t, 256> colours = rgb_words(dac);
        auto *palette = reinterpret_cast<uint32_t *>(f->data[1]);
        for (int i = 0; i < 256; i++)
            palette[i] = 0xFF000000u | colours[(size_t)i];
        break;
    }
    default: {
        redraw::Target target{s.canvas.data() + (size_t)s.area.y * s.codec->width + s.area.x,
                              s.codec->width};
        // Only what changed is drawn and converted again, as the window draws it. The video holds
        // what the frame buffer holds, as --raw does, whatever the mode or refresh.
        const vga::Display display{vga::MODE_13H, true, frame, &dac};
        s.drawn.clear();
        switch (s.shown.update(display, s.runs)) {
        case display::Draw::Whole:
            s.picture.set_colours(rgb_words(dac));
            s.picture.draw_all(frame, target);
            s.yuv.mark(s.area);
            break;
        case display::Draw::Changes:
            s.picture.draw_runs(frame, s.runs, target, s.drawn);
            for (const geometry::Rect &r : s.drawn)
                s.yuv.mark(geometry::Rect{s.area.x + r.x, s.area.y + r.y, r.w, r.h});
            break;
        default:
            break;
        }
        return s.yuv.convert(s.canvas.data(), f);
    }
    }
    return true;
}

bool Writer::add(const uint8_t *frame, const vga::Palette &dac, std::string &error)
{
    State &s = *s_;
    if (s.settings.format == Format::APNG) {
        if (s.screens == 0)
            s.first_dac = dac;
        else if (dac != s.first_dac)
            return s.fail("the colours changed during the run, and an animated PNG holds one "
                          "palette",
                          error);
    }
    long screen = s.screens++;
    // Video frame j shows the intro frame the clock shows at its time: at most one each, as
    // --fps is never above the intro's rate.
    long j = s.next;
    long shows = s.settings.fps
                     ? (long)((long long)j * vga::REFRESH_MILLIHERTZ / (1000LL * s.settings.fps))
                     : j;
    if (shows != screen)
        return true;
    s.next++;
    int r = av_frame_make_writable(s.frame);
    if (r < 0)
        return s.fail_av(r, error);
    if (!fill(s, frame, dac))
        return s.fail("cannot convert the picture to YUV", error);
    s.frame->pts = j;
    r = avcodec_send_frame(s.codec, s.frame);
    if (r < 0)
        return s.fail_av(r, error);
    return drain(s, error);
}

bool Writer::finish(std::string &error)
{
    State &s = *s_;
    int r = avcodec_send_frame(s.codec, nullptr);
    if (r < 0)
        return s.fail_av(r, error);
    if (!drain(s, error))
        return false;
    r = av_write_trailer(s.format);
    avio_flush(s.io);
    if (r < 0 || s.io->error < 0)
        return s.fail_av(r < 0 ? r : s.io->error, error);
    return true;
}

}  // namespace video
