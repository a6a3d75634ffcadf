/*
 * Decodes the first picture of an image file into a vector of 32-bit pixels, stored row after row
 * without padding. Opening, decoding and converting run in that order, each only when the step
 * before it succeeded, and one Picture carries the FFmpeg objects between them. The caller's
 * pixels, width and height are written only after the last step, so a failed read leaves them as
 * they were. The FFmpeg objects are released in one place at the end, whichever step failed.
 */
#include "platform/picture_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstring>

// libavformat opens the file (its image demuxers know PNG and JPEG by their
// first bytes), libavcodec decodes the one picture and libswscale turns it
// into 32-bit BGRA, which on this little-endian machine reads as 0xAARRGGBB.
namespace {
// Owns what openPicture allocates. A null member is one not made yet; closePicture accepts it, so
// it can run after an opening that stopped halfway.
struct Picture {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
};

void closePicture(Picture& p) {
    av_frame_free(&p.frame);
    av_packet_free(&p.packet);
    avcodec_free_context(&p.decoder);
    avformat_close_input(&p.format);
}

bool openPicture(Picture& p, const std::string& path, std::string& why) {
    if (avformat_open_input(&p.format, path.c_str(), nullptr, nullptr) < 0) {
        why = "cannot open '" + path + "'";
        return false;
    }
    avformat_find_stream_info(p.format, nullptr);
    p.stream = av_find_best_stream(p.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = nullptr;
    if (p.stream >= 0)
        codec = avcodec_find_decoder(p.format->streams[p.stream]->codecpar->codec_id);
    // Stays null without a video stream or a known decoder, and the test below then stops before
    // it uses the stream index, which may be negative.
    p.decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!p.decoder ||
        avcodec_parameters_to_context(p.decoder, p.format->streams[p.stream]->codecpar) < 0 ||
        avcodec_open2(p.decoder, codec, nullptr) < 0) {
        why = "'" + path + "' is not a picture that can be decoded";
        return false;
    }
    p.packet = av_packet_alloc();
    p.frame = av_frame_alloc();
    return p.packet && p.frame;
}

// Packets are fed until the decoder gives out its first picture.
bool decodeFirst(Picture& p) {
    while (av_read_frame(p.format, p.packet) >= 0) {
        bool ours = p.packet->stream_index == p.stream;
        if (ours) avcodec_send_packet(p.decoder, p.packet);
        av_packet_unref(p.packet);
        if (ours && avcodec_receive_frame(p.decoder, p.frame) == 0) return true;
    }
    // A null packet marks the end of the input and makes the decoder hand over a picture it was
    // still holding back.
    avcodec_send_packet(p.decoder, nullptr);
    return avcodec_receive_frame(p.decoder, p.frame) == 0;
}

bool convert(const AVFrame* f, std::vector<uint32_t>& pixels) {
    SwsContext* scaler =
        sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                       AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    pixels.assign(size_t(f->width) * f->height, 0);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
    // Bytes per row, four to a pixel: a picture 3 wide and 2 high takes 6 pixels and a stride of
    // 12.
    int strides[4] = {f->width * 4, 0, 0, 0};
    sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, strides);
    sws_freeContext(scaler);
    for (uint32_t& p : pixels) // a picture with transparency is shown as if opaque
        p |= 0xFF000000u;
    return true;
}
} // namespace

bool pictureFileRead(const std::string& path, std::vector<uint32_t>& pixels, int& width,
                     int& height, std::string& why) {
    Picture p;
    bool read = openPicture(p, path, why);
    if (read && !decodeFirst(p)) {
        why = "'" + path + "' holds no picture";
        read = false;
    }
    std::vector<uint32_t> converted;
    if (read && !convert(p.frame, converted)) {
        why = "'" + path + "' cannot be converted";
        read = false;
    }
    if (read) {
        // Read before closePicture, which frees the frame.
        width = p.frame->width;
        height = p.frame->height;
        pixels.swap(converted);
    }
    closePicture(p);
    return read;
}
