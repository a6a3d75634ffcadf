#include "platform/movie_scan.h"

#include "platform/files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// libavformat reads the file, libavcodec decodes its video stream in software
// on every core (frame and slice threads), and each picture is made a small
// gray one by averaging blocks of its luma plane (libswscale, by area, for a
// picture of another kind): averaging over many pixels takes the encoder's
// noise out of still pictures, and the luma alone is cheap to read.
//
// The frame rate is the stream's average rate, the one the movie player
// reports as its container rate; the first picture's time is the time of the
// first decoded picture, as the player's is its position after loading.
namespace {
constexpr double fallbackFramesPerSecond = 25; // as the player assumes with no rate
constexpr int decodeFailuresMax = 10000;       // pictures in a row that fail to decode
constexpr int decodeThreadsAuto = 0;           // libavcodec's choice: one a core
constexpr int videoBlack = 16;                 // luma levels of video range, as 8 bits
constexpr int videoWhite = 235;

struct Scan {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    int stream = -1;
    double timeBase = 0; // seconds per tick of the stream's clock
    double fps = 0;
    bool variableRate = false;
    int frameCount = 0; // 0: unknown, frames are not clamped
    double seconds = 0; // the container's duration; 0 unknown
    bool haveFirst = false;
    double firstSeconds = 0;
    bool draining = false;   // the file is read; the decoder gives out what it holds
    bool damageSeen = false; // since the last picture given out
    bool cutShort = false;   // the file's reading ended on an error, not at its end
    int64_t fileSize = 0;
    unsigned char gray[movieScanWidth * movieScanHeight];
    std::vector<uint32_t> columnSums; // one row of blocks' luma, per column of the picture
};
Scan scan;

double framesPerSecond(const AVStream* s) {
    if (s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0) return av_q2d(s->avg_frame_rate);
    if (s->r_frame_rate.num > 0 && s->r_frame_rate.den > 0) return av_q2d(s->r_frame_rate);
    return fallbackFramesPerSecond;
}

// The stream's base rate (the lowest that places every picture's time) differs
// from its average rate when pictures stand for differing lengths of time.
bool variableRateOf(const AVStream* s) {
    if (s->avg_frame_rate.num <= 0 || s->r_frame_rate.num <= 0) return false;
    double average = av_q2d(s->avg_frame_rate);
    double base = av_q2d(s->r_frame_rate);
    return std::abs(average - base) > 0.01 * base;
}

double durationOf(const AVFormatContext* f) {
    return f->duration > 0 ? double(f->duration) / AV_TIME_BASE : 0;
}

bool openDecoder(std::string& why) {
    AVStream* s = scan.format->streams[scan.stream];
    const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
    scan.decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!scan.decoder || avcodec_parameters_to_context(scan.decoder, s->codecpar) < 0) {
        why = "no decoder for its picture";
        return false;
    }
    scan.decoder->thread_count = decodeThreadsAuto;
    scan.decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(scan.decoder, codec, nullptr) < 0) {
        why = "its picture cannot be decoded";
        return false;
    }
    return true;
}

bool openStream(std::string& why) {
    if (avformat_find_stream_info(scan.format, nullptr) < 0) {
        why = "not a movie that can be read";
        return false;
    }
    scan.stream = av_find_best_stream(scan.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (scan.stream < 0) {
        why = "no picture";
        return false;
    }
    for (unsigned i = 0; i < scan.format->nb_streams; ++i)
        if (int(i) != scan.stream) scan.format->streams[i]->discard = AVDISCARD_ALL;
    AVStream* s = scan.format->streams[scan.stream];
    scan.timeBase = av_q2d(s->time_base);
    scan.fps = framesPerSecond(s);
    scan.variableRate = variableRateOf(s);
    scan.seconds = durationOf(scan.format);
    // The player counts round(duration * fps) frames.
    scan.frameCount = int(std::lround(scan.seconds * scan.fps));
    return openDecoder(why);
}

// Progress by the share of the file read; a stream without size counts none.
double progress() {
    if (scan.draining) return 1;
    if (scan.fileSize <= 0 || !scan.format->pb) return 0;
    double at = double(avio_tell(scan.format->pb)) / double(scan.fileSize);
    return std::clamp(at, 0.0, 1.0);
}

// Seconds after the first picture; a picture without a time counts as the first's.
double secondsOf(const AVFrame* f) {
    int64_t ticks = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    double seconds = ticks == AV_NOPTS_VALUE ? scan.firstSeconds : double(ticks) * scan.timeBase;
    if (!scan.haveFirst) {
        scan.haveFirst = true;
        scan.firstSeconds = seconds;
    }
    return std::max(0.0, seconds - scan.firstSeconds);
}

int frameAt(double seconds) {
    int frame = int(std::lround(seconds * scan.fps));
    return scan.frameCount > 0 ? std::min(frame, scan.frameCount - 1) : frame;
}

bool scaleByArea(const AVFrame* f) {
    scan.scaler = sws_getCachedContext(scan.scaler, f->width, f->height, AVPixelFormat(f->format),
                                       movieScanWidth, movieScanHeight, AV_PIX_FMT_GRAY8, SWS_AREA,
                                       nullptr, nullptr, nullptr);
    if (!scan.scaler) return false;
    uint8_t* planes[4] = {scan.gray, nullptr, nullptr, nullptr};
    int strides[4] = {movieScanWidth, 0, 0, 0};
    return sws_scale(scan.scaler, f->data, f->linesize, 0, f->height, planes, strides) > 0;
}

// Pictures whose first plane is 8-bit luma, and whether it is of video range.
bool eightBitLuma(int format, bool& videoRange) {
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_NV21:
        videoRange = true;
        return true;
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_GRAY8:
        videoRange = false;
        return true;
    default:
        return false;
    }
}

// A block's average luma as libswscale's gray gives it: video range stretched.
unsigned char grayLevel(uint64_t sum, uint64_t count, bool videoRange) {
    int level = int((sum + count / 2) / count);
    if (!videoRange) return uint8_t(level);
    int stretched =
        ((level - videoBlack) * 255 + (videoWhite - videoBlack) / 2) / (videoWhite - videoBlack);
    return uint8_t(std::clamp(stretched, 0, 255));
}

// The sums and the row never overlap, and the pixels go in runs of a fixed
// length: told both, the compiler adds a run at once.
constexpr int addRun = 16;
void addRow(uint32_t* __restrict sums, const uint8_t* __restrict row, int width) {
    int runs = width / addRun;
    for (int r = 0; r < runs; ++r)
        for (int k = 0; k < addRun; ++k)
            sums[r * addRun + k] += row[r * addRun + k];
    for (int x = runs * addRun; x < width; ++x)
        sums[x] += row[x];
}

// Rows [top, bottom) of the luma summed column by column, then by block.
void averageBlockRow(const AVFrame* f, int blockRow, bool videoRange) {
    int top = blockRow * f->height / movieScanHeight;
    int bottom = (blockRow + 1) * f->height / movieScanHeight;
    std::fill(scan.columnSums.begin(), scan.columnSums.end(), 0u);
    for (int y = top; y < bottom; ++y)
        addRow(scan.columnSums.data(), f->data[0] + ptrdiff_t(y) * f->linesize[0], f->width);
    for (int column = 0; column < movieScanWidth; ++column) {
        int left = column * f->width / movieScanWidth;
        int right = (column + 1) * f->width / movieScanWidth;
        uint64_t sum = 0;
        for (int x = left; x < right; ++x)
            sum += scan.columnSums[size_t(x)];
        uint64_t count = uint64_t(right - left) * uint64_t(bottom - top);
        scan.gray[blockRow * movieScanWidth + column] = grayLevel(sum, count, videoRange);
    }
}

bool averageLuma(const AVFrame* f) {
    bool videoRange = true;
    if (!eightBitLuma(f->format, videoRange)) return false;
    if (f->width < movieScanWidth || f->height < movieScanHeight) return false;
    videoRange = videoRange && f->color_range != AVCOL_RANGE_JPEG;
    scan.columnSums.resize(size_t(f->width));
    for (int blockRow = 0; blockRow < movieScanHeight; ++blockRow)
        averageBlockRow(f, blockRow, videoRange);
    return true;
}

bool scaleToGray(const AVFrame* f) {
    return averageLuma(f) || scaleByArea(f);
}

// Feeds the decoder the next packet of the picture's stream; at the end of
// the file (or a part that cannot be read) it is told to give out the rest.
void feedDecoder() {
    int read = 0;
    while ((read = av_read_frame(scan.format, scan.packet)) >= 0) {
        bool ours = scan.packet->stream_index == scan.stream;
        // A bad packet is skipped, and told as damage.
        if (ours && avcodec_send_packet(scan.decoder, scan.packet) < 0) scan.damageSeen = true;
        av_packet_unref(scan.packet);
        if (ours) return;
    }
    scan.cutShort = read != AVERROR_EOF;
    avcodec_send_packet(scan.decoder, nullptr);
    scan.draining = true;
}

bool patchedUp(const AVFrame* f) {
    return f->decode_error_flags != 0 || (f->flags & AV_FRAME_FLAG_CORRUPT) != 0;
}

// The next picture the decoder gives out that the container does not mark
// as cut away; false when it has none left. A picture it could not decode is
// told as damage, and the reading goes on after it.
bool nextDecoded() {
    for (int failed = 0; failed < decodeFailuresMax;) {
        int got = avcodec_receive_frame(scan.decoder, scan.decoded);
        if (got == 0 && patchedUp(scan.decoded)) scan.damageSeen = true;
        if (got == 0 && !(scan.decoded->flags & AV_FRAME_FLAG_DISCARD)) return true;
        if (got == 0) continue;
        if (got == AVERROR_EOF) return false;
        if (got == AVERROR(EAGAIN) && scan.draining) return false;
        if (got == AVERROR(EAGAIN)) {
            feedDecoder();
            continue;
        }
        scan.damageSeen = true;
        ++failed;
    }
    scan.cutShort = true; // a decoder that fails on and on reads nothing more
    return false;
}
} // namespace

bool movieScanOpen(const std::string& path, MovieScanFacts& facts, std::string& why) {
    movieScanClose();
    std::string file = fileNativePath(path);
    av_log_set_level(AV_LOG_QUIET); // for the whole process: faults are told in our one line
    // Files only: a name or a playlist inside the file that points elsewhere
    // is not followed.
    AVDictionary* only = nullptr;
    av_dict_set(&only, "protocol_whitelist", "file", 0);
    int opened = avformat_open_input(&scan.format, file.c_str(), nullptr, &only);
    av_dict_free(&only);
    if (opened < 0) {
        why = fileExists(file) ? "cannot be read as a movie" : "missing";
        return false;
    }
    scan.fileSize = scan.format->pb ? avio_size(scan.format->pb) : 0;
    scan.packet = av_packet_alloc();
    scan.decoded = av_frame_alloc();
    if (!scan.packet || !scan.decoded || !openStream(why)) {
        if (why.empty()) why = "out of memory";
        movieScanClose();
        return false;
    }
    facts = MovieScanFacts{scan.fps, scan.frameCount, scan.seconds, scan.variableRate};
    return true;
}

bool movieScanNext(MovieScanPicture& picture) {
    if (!scan.decoder) return false;
    for (;;) {
        if (!nextDecoded()) return false;
        bool scaled = scaleToGray(scan.decoded);
        double seconds = secondsOf(scan.decoded);
        av_frame_unref(scan.decoded);
        if (!scaled) continue;
        picture =
            MovieScanPicture{frameAt(seconds), seconds, progress(), scan.gray, scan.damageSeen};
        scan.damageSeen = false;
        return true;
    }
}

bool movieScanCutShort() {
    return scan.cutShort;
}

void movieScanClose() {
    sws_freeContext(scan.scaler);
    av_frame_free(&scan.decoded);
    av_packet_free(&scan.packet);
    avcodec_free_context(&scan.decoder);
    avformat_close_input(&scan.format);
    scan = Scan{};
}
