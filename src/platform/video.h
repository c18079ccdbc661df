#pragma once
// Decoded pictures and videos from files the game downloaded: a creative's image into a texture, and a
// short video played frame by frame into one. A file that can't be decoded gives an error, never a
// crash or a half-drawn picture.
#include "engine/render/device.h"
#include "platform/result.h"

#include <filesystem>
#include <memory>

namespace platform {

// Decodes an image file (PNG or JPEG) into pixels.
Result<engine::Image> DecodeImageFile(const std::filesystem::path& file);

// A video file opened for playback. Frames are decoded as time is advanced; Frame() is the picture to
// show now. Sound tracks are ignored.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    // Moves playback on by `seconds` of real time; false once the video has ended (it then holds its
    // last frame) or a frame could not be decoded.
    virtual bool Advance(double seconds) = 0;
    virtual const engine::Image& Frame() const = 0;
    virtual double Duration() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

// Opens `file` for playback; an error when it is not a video that can be decoded.
Result<std::unique_ptr<VideoPlayer>> OpenVideo(const std::filesystem::path& file);

} // namespace platform
