/*
 * Encodes a still picture in memory as a PNG in a byte vector, made smaller when it is wider than
 * allowed but never enlarged. stillPng works out the size, then scales into a frame and encodes
 * that frame, with one Encoding holding the FFmpeg objects for both steps. A failure at either
 * step leaves the vector empty.
 */
#include "platform/still_png.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstdint>

// libswscale turns the still's blue-green-red pixels into RGB of the size
// asked for, and libavcodec's PNG encoder writes them as one picture.
namespace {
struct Encoding {
    AVCodecContext* encoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
};

void closeEncoding(Encoding& e) {
    sws_freeContext(e.scaler);
    av_packet_free(&e.packet);
    av_frame_free(&e.frame);
    avcodec_free_context(&e.encoder);
}

bool scaled(const StillPixels& still, Encoding& e, int width, int height) {
    e.frame = av_frame_alloc();
    if (!e.frame) return false;
    e.frame->format = AV_PIX_FMT_RGB24;
    e.frame->width = width;
    e.frame->height = height;
    // The buffer's size is worked out from the format, width and height, so these are set first.
    if (av_frame_get_buffer(e.frame, 0) < 0) return false;
    e.scaler = sws_getContext(still.width, still.height, AV_PIX_FMT_BGR0, width, height,
                              AV_PIX_FMT_RGB24, SWS_AREA, nullptr, nullptr, nullptr);
    if (!e.scaler) return false;
    const uint8_t* source[1] = {still.bgr0};
    const int sourceStride[1] = {still.stride};
    return sws_scale(e.scaler, source, sourceStride, 0, still.height, e.frame->data,
                     e.frame->linesize) == height;
}

bool encoded(Encoding& e, std::vector<unsigned char>& png) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    e.encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    e.packet = av_packet_alloc();
    if (!e.encoder || !e.packet) return false;
    e.encoder->width = e.frame->width;
    e.encoder->height = e.frame->height;
    e.encoder->pix_fmt = AV_PIX_FMT_RGB24;
    // A video encoder does not open without a time base, even for a single still.
    e.encoder->time_base = AVRational{1, 25};
    if (avcodec_open2(e.encoder, codec, nullptr) < 0) return false;
    // The null frame ends the input, so the encoder gives out its packet instead of asking for
    // more frames.
    if (avcodec_send_frame(e.encoder, e.frame) < 0 || avcodec_send_frame(e.encoder, nullptr) < 0)
        return false;
    if (avcodec_receive_packet(e.encoder, e.packet) < 0) return false;
    png.assign(e.packet->data, e.packet->data + e.packet->size);
    return true;
}
} // namespace

bool stillPng(const StillPixels& pixels, int maxWidth, std::vector<unsigned char>& png) {
    png.clear();
    if (!pixels.bgr0 || pixels.width <= 0 || pixels.height <= 0 || maxWidth <= 0) return false;
    int width = pixels.width < maxWidth ? pixels.width : maxWidth;
    // Keeps the proportions: 1920 x 1080 with a limit of 640 gives 1080 * 640 / 1920 = 360. The
    // product is 64-bit because it can exceed an int. A very flat picture, 4000 x 1 with a limit
    // of 100, comes to 0 here and is raised to 1.
    int height = int(int64_t(pixels.height) * width / pixels.width);
    if (height < 1) height = 1;
    Encoding e;
    bool done = scaled(pixels, e, width, height) && encoded(e, png);
    closeEncoding(e);
    if (!done) png.clear();
    return done;
}
