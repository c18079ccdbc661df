/*
 * Encodes an RGBA picture as PNG in memory and only then writes it to disk, so a failed encoding
 * leaves the target file untouched.
 */
#include "platform/image_file.h"

#include "platform/files.h"

#include <SDL.h>
#include <SDL_image.h>

namespace platform {

Status SavePng(const engine::Image& image, const std::filesystem::path& file) {
    if (image.width <= 0 || image.height <= 0)
        return Status::Failure("no picture to save");
    // The surface borrows the picture's pixels, four bytes each in R, G, B, A order on a
    // little-endian machine, so image.rgba must hold width * height * 4 bytes.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface)
        return Status::Failure(std::string("could not wrap the picture: ") + SDL_GetError());
    std::string bytes;
    // IMG_SavePNG_RW writes through callbacks; collect the bytes, then replace the file atomically.
    SDL_RWops* sink = SDL_AllocRW();
    sink->hidden.unknown.data1 = &bytes;
    sink->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(ctx->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    sink->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    sink->size = [](SDL_RWops*) -> Sint64 { return -1; };
    sink->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    sink->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    // The last argument closes the sink when encoding ends, and the close callback frees it, so
    // sink must not be used after this call.
    const int failed = IMG_SavePNG_RW(surface, sink, 1);
    SDL_FreeSurface(surface);
    if (failed != 0)
        return Status::Failure(std::string("could not encode the picture: ") + IMG_GetError());
    return WriteFileAtomic(file, bytes);
}

} // namespace platform
