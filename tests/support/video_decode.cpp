// video_decode.cpp - reads a video file back with FFmpeg's libraries, for the tests of the capture.
#include "video_decode.h"

#include <cmath>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace testing_support {

namespace {

std::string av_message(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return text;
}

// Everything one decode holds, freed however it ends.
struct Decoder {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    // Either allocation may be null; decode_video checks both before any use.
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    SwsContext *convert = nullptr;

    // Each FFmpeg free function here accepts a null, so a decode that stopped at any step is
    // released.
    ~Decoder()
    {
        sws_freeContext(convert);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

bool keep_frame(Decoder &d, DecodedVideo &video, std::string &error)
{
    AVFrame *f = d.frame;
    // Every rgb buffer must match the stream's size, so a frame of any other size ends the decode.
    if (f->width != video.width || f->height != video.height) {
        error = "a frame of another size";
        return false;
    }
    // The converter is built once, from the first frame's pixel format, and reused for every later
    // frame.
    if (!d.convert) {
        video.pixel_format = av_get_pix_fmt_name((AVPixelFormat)f->format);
        // Source and target sizes are equal, so point sampling plus the exact-rounding flags give
        // reproducible bytes to compare.
        d.convert = sws_getContext(f->width, f->height, (AVPixelFormat)f->format, f->width,
                                   f->height, AV_PIX_FMT_RGB24,
                                   SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_BITEXACT,
                                   nullptr, nullptr, nullptr);
        if (!d.convert) {
            error = "no conversion from " + video.pixel_format;
            return false;
        }
        const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // BT.709 on both sides; the input range follows the frame's colour_range, and the output
        // is full range with brightness 0 and contrast and saturation 1.0 in 16.16 fixed point.
        sws_setColorspaceDetails(d.convert, bt709, f->color_range == AVCOL_RANGE_JPEG, bt709, 1, 0,
                                 1 << 16, 1 << 16);
    }
    // Rows are packed with no padding; for example, 320 x 200 gives 192,000 bytes.
    std::vector<uint8_t> rgb((size_t)f->width * f->height * 3);
    uint8_t *dst[1] = {rgb.data()};
    int stride[1] = {f->width * 3};
    sws_scale(d.convert, f->data, f->linesize, 0, f->height, dst, stride);
    video.rgb.push_back(std::move(rgb));
    video.pts.push_back(f->best_effort_timestamp);
    return true;
}

bool receive(Decoder &d, DecodedVideo &video, std::string &error)
{
    for (;;) {
        // EAGAIN (needs more input) and EOF (flush finished) both end the drain normally.
        int r = avcodec_receive_frame(d.codec, d.frame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0) {
            error = "decoding: " + av_message(r);
            return false;
        }
        bool kept = keep_frame(d, video, error);
        // The frame is released before the next receive reuses it.
        av_frame_unref(d.frame);
        if (!kept)
            return false;
    }
}

}  // namespace

bool decode_video(const std::string &path, DecodedVideo &video, std::string &error)
{
    av_log_set_level(AV_LOG_ERROR);
    // The result is reset so that a failure leaves no data from an earlier call.
    video = DecodedVideo();
    Decoder d;
    if (!d.packet || !d.frame) {
        error = "out of memory";
        return false;
    }
    int r = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr);
    if (r >= 0)
        r = avformat_find_stream_info(d.format, nullptr);
    if (r < 0) {
        error = path + ": " + av_message(r);
        return false;
    }
    int index = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        error = path + ": no video stream";
        return false;
    }
    AVStream *st = d.format->streams[index];
    const AVCodec *decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder) {
        error = path + ": no decoder";
        return false;
    }
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, st->codecpar) < 0 ||
        (r = avcodec_open2(d.codec, decoder, nullptr)) < 0) {
        error = path + ": cannot open the decoder";
        return false;
    }
    video.container = d.format->iformat->name;
    video.codec = decoder->name;
    video.width = st->codecpar->width;
    video.height = st->codecpar->height;
    video.sample_aspect = {st->sample_aspect_ratio.num, st->sample_aspect_ratio.den};
    video.time_base = {st->time_base.num, st->time_base.den};
    video.frame_rate = {st->avg_frame_rate.num, st->avg_frame_rate.den};
    video.duration = st->duration == AV_NOPTS_VALUE ? -1 : st->duration;

    while ((r = av_read_frame(d.format, d.packet)) >= 0) {
        bool ok = true;
        // Packets of other streams are skipped but still unreferenced below.
        if (d.packet->stream_index == index) {
            r = avcodec_send_packet(d.codec, d.packet);
            ok = r >= 0 && receive(d, video, error);
            // A failed receive has already set `error`; this covers a failed send.
            if (r < 0)
                error = "decoding: " + av_message(r);
        }
        av_packet_unref(d.packet);
        if (!ok)
            return false;
    }
    // Reading normally ends with AVERROR_EOF; any other code is an input error.
    if (r != AVERROR_EOF) {
        error = path + ": " + av_message(r);
        return false;
    }
    // A null packet starts draining, and receive() then collects the frames the decoder still
    // holds.
    avcodec_send_packet(d.codec, nullptr);
    return receive(d, video, error);
}

double psnr(const std::vector<uint8_t> &got, const std::vector<uint8_t> &want)
{
    // Mismatched or empty inputs give 0 rather than a ratio.
    if (got.size() != want.size() || got.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < got.size(); i++) {
        double d = (double)got[i] - want[i];
        sum += d * d;
    }
    if (sum == 0)
        return std::numeric_limits<double>::infinity();
    // For example, if every byte is off by 1, then sum equals the size and the result is 10
    // log10(65025), about 48.1 dB.
    return 10 * std::log10(255.0 * 255.0 * got.size() / sum);
}

}  // namespace testing_support
