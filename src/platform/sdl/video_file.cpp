/*
 * Turns picture and video files into RGBA images for the engine. A picture's size is checked from
 * its header before SDL_image decodes it. A video goes through FFmpeg: packets are read from the
 * file, decoded to frames, scaled into a padded buffer and copied into one image that each new
 * frame overwrites. OpenVideo hands out a player only once its first frame is decoded; the caller
 * then passes elapsed seconds to Advance and reads the picture with Frame. Decoding happens inside
 * those calls, so a long step takes longer to return.
 */
#include "platform/video.h"

#include "platform/files.h"

#include <SDL.h>
#include <SDL_image.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace platform {
namespace {

// Pictures larger than this on a side are refused: a creative is a screen's worth at most.
constexpr int kLargestSide = 4096;

// The size a PNG or JPEG file says it has, read from its header before anything is decoded, with the
// loader's type name; none for any other kind of file or a header that doesn't read.
struct PictureHeader {
    const char* type;
    uint32_t width, height;
};
std::optional<PictureHeader> ReadPictureHeader(std::string_view b) {
    // The cast through unsigned char matters where char is signed: 0xFF would otherwise widen to
    // 0xFFFFFFFF and match no marker.
    auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[i])); };
    auto be16 = [&](size_t i) { return at(i) << 8 | at(i + 1); };
    auto be32 = [&](size_t i) { return be16(i) << 16 | be16(i + 2); };
    // A PNG has 8 signature bytes, a 4-byte chunk length and "IHDR", then the width at 16 and the
    // height at 20, so 24 bytes are enough.
    if (b.size() >= 24 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n" && b.substr(12, 4) == "IHDR")
        return PictureHeader{"PNG", be32(16), be32(20)};
    if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return std::nullopt;
    // JPEG: the segments up to the first frame header, which holds the size.
    for (size_t i = 2; i + 4 <= b.size();) {
        // Here i must stand on the 0xFF that starts a marker; anything else means the segment
        // chain is broken.
        if (at(i) != 0xFF)
            return std::nullopt;
        const uint32_t marker = at(i + 1);
        // Extra 0xFF bytes may pad the space before a marker, so step over one and look again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone with no length field, so only their own two bytes are skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // the picture's data before any frame header
        // C4, C8 and CC lie inside the frame header range but mark other segments, which hold no
        // size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // After the marker come a 2-byte length, 1 byte of precision, the height and the width. FF
        // C0 00 11 08 02 D0 05 00 gives height 0x02D0 = 720 and width 0x0500 = 1280.
        if (frame)
            return i + 9 <= b.size() ? std::optional(PictureHeader{"JPG", be16(i + 7), be16(i + 5)})
                                     : std::nullopt;
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // leads to 20. Even a length of 0 moves i on, so the loop ends.
        i += 2 + be16(i + 2);
    }
    return std::nullopt;
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

Result<engine::Image> DecodeImageFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return Status::NotFound("no picture at " + file.string());
    // Only PNG and JPEG, and only of a size we show: the header says so before the decoder allocates.
    Result<std::string> bytes = ReadFile(file);
    if (!bytes)
        return Status::Failure(bytes.error());
    const auto header = ReadPictureHeader(*bytes);
    if (!header)
        return Status::Failure("not a PNG or JPEG picture: " + file.string());
    // At the limit a picture takes 4096 * 4096 * 4 bytes, 64 MiB, once decoded.
    if (header->width == 0 || header->height == 0 || header->width > kLargestSide ||
        header->height > kLargestSide)
        return Status::Failure("the picture " + file.string() + " has no size or is too large (" +
                               std::to_string(header->width) + "x" + std::to_string(header->height) + ")");
    // The stream reads straight from bytes, which must stay alive until loading ends; the 1 has
    // SDL_image close the stream.
    SDL_Surface* loaded =
        IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, header->type);
    if (!loaded)
        return Status::Failure("not a picture that can be read: " + file.string() + " (" + IMG_GetError() +
                               ")");
    // The decoder reads the size for itself, so its answer is held to the same limits as the
    // header's.
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kLargestSide || loaded->h > kLargestSide) {
        SDL_FreeSurface(loaded);
        return Status::Failure("the picture " + file.string() + " has no size or is too large");
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return Status::Failure(std::string("could not convert the picture: ") + SDL_GetError());
    engine::Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(size_t(image.width) * image.height * 4);
    SDL_LockSurface(rgba);
    // A surface row may be padded to pitch bytes, while the engine's image has none, so rows are
    // copied one by one.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                    size_t(image.width) * 4, image.rgba.data() + size_t(y) * image.width * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

namespace {

// libavformat and libavcodec on the main thread: each Advance decodes the frames due by then.
class FfmpegVideoPlayer final : public VideoPlayer {
public:
    // Also runs after an Open that stopped halfway: the pointers start out null, and FFmpeg's free
    // functions accept that.
    ~FfmpegVideoPlayer() override {
        av_freep(&scaled_[0]);
        sws_freeContext(scale_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }

    Status Open(const std::filesystem::path& file) {
        // This level holds for the whole process, not just this player.
        av_log_set_level(AV_LOG_QUIET);
        int rc = avformat_open_input(&format_, file.string().c_str(), nullptr, nullptr);
        if (rc < 0)
            return Status::Failure("not a video that can be opened: " + file.string() + " (" + AvError(rc) +
                                   ")");
        // A still picture opens as a one-frame "video"; it is not one.
        const std::string_view demuxer = format_->iformat ? format_->iformat->name : "";
        if (demuxer.starts_with("image2") || demuxer.ends_with("_pipe"))
            return Status::Failure("the file " + file.string() + " is a picture, not a video");
        rc = avformat_find_stream_info(format_, nullptr);
        if (rc < 0)
            return Status::Failure("the video " + file.string() + " can't be read: " + AvError(rc));
        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream_ < 0 || !decoder)
            return Status::Failure("the file " + file.string() + " holds no video we can decode");
        AVStream* stream = format_->streams[stream_];
        codec_ = avcodec_alloc_context3(decoder);
        // The decoder needs the stream's size and setup data from the container before it is
        // opened.
        if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0)
            return Status::Failure("the video " + file.string() + " has a codec we can't set up");
        codec_->thread_count = 1;
        rc = avcodec_open2(codec_, decoder, nullptr);
        if (rc < 0)
            return Status::Failure("the video " + file.string() + " can't be decoded: " + AvError(rc));
        // The picture buffers are sized once from these numbers, and Convert turns away frames of
        // another size.
        if (codec_->width <= 0 || codec_->height <= 0 || codec_->width > kLargestSide ||
            codec_->height > kLargestSide)
            return Status::Failure("the video " + file.string() + " has no size or is too large");
        timeBase_ = av_q2d(stream->time_base);
        // The container counts in AV_TIME_BASE units, the stream in its own time base: 128000
        // ticks of 1/12800 s make 10 s. If neither knows its length, duration_ stays 0.
        if (format_->duration > 0)
            duration_ = double(format_->duration) / AV_TIME_BASE;
        else if (stream->duration > 0)
            duration_ = double(stream->duration) * timeBase_;
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        image_.width = codec_->width;
        image_.height = codec_->height;
        image_.rgba.assign(size_t(image_.width) * image_.height * 4, 0);
        // The scaler writes whole SIMD blocks, past the end of a row of odd width: it gets a padded,
        // aligned picture of its own, copied into the frame row by row.
        if (av_image_alloc(scaled_, scaledStrides_, image_.width, image_.height, AV_PIX_FMT_RGBA, 64) < 0)
            return Status::Failure("no memory to show the video " + file.string());
        // The first picture is there at once, so nothing blank is ever shown.
        if (!DecodeNext())
            return Status::Failure("the video " + file.string() + " has no frame that decodes");
        return {};
    }

    // Decodes until the next picture lies in the future. At 25 frames a second, with the first
    // shown at 0, Advance(0.1) decodes those for 0.04 and 0.08 and stops, as the next is due at
    // 0.12. At the end the last picture stays in image_.
    bool Advance(double seconds) override {
        if (ended_)
            return false;
        // A negative step counts as zero, so the clock never runs back.
        clock_ += std::max(0.0, seconds);
        while (!ended_ && nextPts_ <= clock_)
            if (!DecodeNext())
                ended_ = true;
        return !ended_;
    }
    const engine::Image& Frame() const override { return image_; }
    double Duration() const override { return duration_; }
    int Width() const override { return image_.width; }
    int Height() const override { return image_.height; }

private:
    // Decodes one more frame into the picture and notes when the following one is due; false at the end.
    bool DecodeNext() {
        // The decoder is asked for a frame first and fed only when it wants more, since one packet
        // may yield no frame or several.
        for (;;) {
            int rc = avcodec_receive_frame(codec_, frame_);
            if (rc == 0) {
                if (!Convert())
                    return false;
                const int64_t pts = frame_->best_effort_timestamp;
                // Times count from the stream's start: with a 1/12800 time base and start 1024,
                // timestamp 1536 is shown at 512 / 12800 = 0.04 s. A frame without a timestamp
                // follows the previous one by 1/25 s.
                double shown = pts == AV_NOPTS_VALUE ? lastPts_ + 1.0 / 25 : pts * timeBase_ - StartTime();
                lastPts_ = shown;
                nextPts_ = shown + FrameLength();
                av_frame_unref(frame_);
                return true;
            }
            if (rc == AVERROR_EOF || (rc != AVERROR(EAGAIN)))
                return false;
            // While draining there is nothing left to feed, so a decoder asking for more input
            // means the end.
            if (draining_)
                return false;
            rc = av_read_frame(format_, packet_);
            // End of file and read errors are treated alike: the null packet makes the decoder
            // release the frames it still holds back.
            if (rc < 0) {
                draining_ = true;
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_)
                avcodec_send_packet(codec_, packet_);
            // Packets of other streams, such as sound, are dropped here too; each read hands over
            // a reference that must be released before packet_ is reused.
            av_packet_unref(packet_);
        }
    }

    double StartTime() const {
        const AVStream* stream = format_->streams[stream_];
        return stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time * timeBase_;
    }
    // The average rate turned over: 30000/1001 frames a second gives about 0.0334 s. An unknown
    // rate counts as 25 a second, so the result is above zero.
    double FrameLength() const {
        const AVRational rate = format_->streams[stream_]->avg_frame_rate;
        return rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
    }

    bool Convert() {
        if (frame_->width != image_.width || frame_->height != image_.height)
            return false;
        // The scaler is reused while the frame's size and pixel format stay the same, and rebuilt
        // when they change.
        scale_ = sws_getCachedContext(scale_, frame_->width, frame_->height, AVPixelFormat(frame_->format),
                                      image_.width, image_.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                      nullptr, nullptr);
        if (!scale_)
            return false;
        if (sws_scale(scale_, frame_->data, frame_->linesize, 0, frame_->height, scaled_, scaledStrides_) !=
            frame_->height)
            return false;
        // Rows in scaled_ are padded to 64 bytes: at width 101 a row holds 404 bytes of picture
        // but starts 448 after the one before.
        const size_t row = size_t(image_.width) * 4;
        for (int y = 0; y < image_.height; ++y)
            std::copy_n(scaled_[0] + size_t(y) * size_t(scaledStrides_[0]), row,
                        image_.rgba.data() + y * row);
        return true;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* scale_ = nullptr;
    // RGBA has a single plane, so only entry 0 is used; it owns the whole allocation.
    uint8_t* scaled_[4] = {};
    int scaledStrides_[4] = {};
    int stream_ = -1;
    double timeBase_ = 0;
    double duration_ = 0;
    double clock_ = 0;
    double lastPts_ = 0;
    // On the same scale as clock_, in seconds: when the picture after the one shown is due.
    double nextPts_ = 0;
    bool draining_ = false;
    // Once set it stays set, and Advance returns false without touching the decoder.
    bool ended_ = false;
    engine::Image image_;
};

} // namespace

Result<std::unique_ptr<VideoPlayer>> OpenVideo(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return Status::NotFound("no video at " + file.string());
    auto player = std::make_unique<FfmpegVideoPlayer>();
    // A failed Open drops the player here, which frees whatever it had already set up.
    if (auto opened = player->Open(file); !opened)
        return opened;
    return std::unique_ptr<VideoPlayer>(std::move(player));
}

} // namespace platform
