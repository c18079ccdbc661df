// Decoding the cross-promotion's creatives: the sample campaign's picture and clip decode, anything
// else is an error and never a crash.
#include "platform/files.h"
#include "platform/video.h"
#include "support.h"
#include "testpaths/test_paths.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using platform::test::TempFolder;

fs::path Sample(const std::string& name) {
    return testpaths::SourceDir() / "server/sample/campaigns/tide-and-toast" / name;
}

// Whether the picture holds more than one colour: a frame, not a blank.
bool HasPicture(const engine::Image& image) {
    for (size_t i = 4; i < image.rgba.size(); ++i)
        if (image.rgba[i] != image.rgba[i % 4])
            return true;
    return false;
}

TEST(DecodeImageFile, ReadsPicturesAndRefusesTheRest) {
    auto icon = platform::DecodeImageFile(Sample("tidetoast_icon.png"));
    ASSERT_TRUE(icon) << icon.error();
    EXPECT_EQ(icon->width, 256);
    EXPECT_EQ(icon->rgba.size(), 256u * 256u * 4u);
    EXPECT_TRUE(HasPicture(*icon));

    TempFolder dir;
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "text.png", "not a picture at all"));
    const std::string png = *platform::ReadFile(Sample("tidetoast_icon.png"));
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "half.png", png.substr(0, png.size() / 3)));
    // A header that claims a picture far larger than a screen is refused before anything is decoded, as
    // is any kind of picture but PNG and JPEG.
    std::string huge = png;
    huge.replace(16, 8, std::string("\x00\x00\xea\x60\x00\x00\xea\x60", 8)); // 60000 x 60000
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "huge.png", huge));
    const std::string jpeg("\xff\xd8\xff\xc0\x00\x11\x08\xff\xff\xff\xff\x03", 12); // 65535 x 65535
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "huge.jpg", jpeg));
    ASSERT_TRUE(platform::WriteFileAtomic(
        dir / "drawing.png", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)"));
    for (auto name : {"huge.png", "huge.jpg", "drawing.png"})
        EXPECT_FALSE(platform::DecodeImageFile(dir / name)) << name;
    for (auto name : {"text.png", "half.png", "missing.png"})
        EXPECT_FALSE(platform::DecodeImageFile(dir / name)) << name;
    EXPECT_TRUE(platform::DecodeImageFile(dir / "missing.png").notFound());
}

TEST(OpenVideo, PlaysTheClipFrameByFrame) {
    auto opened = platform::OpenVideo(Sample("tidetoast_wide.mp4"));
    ASSERT_TRUE(opened) << opened.error();
    auto& video = **opened;
    EXPECT_EQ(video.Width(), 640);
    EXPECT_EQ(video.Height(), 360);
    EXPECT_NEAR(video.Duration(), 3.0, 0.2);
    ASSERT_TRUE(HasPicture(video.Frame())); // the first frame is there at once
    const std::vector<uint8_t> first = video.Frame().rgba;
    EXPECT_TRUE(video.Advance(0.5));
    EXPECT_NE(video.Frame().rgba, first); // the toast has moved
    int steps = 0;
    while (video.Advance(0.1) && steps < 100)
        ++steps;
    EXPECT_GT(steps, 15);
    EXPECT_LT(steps, 40);
    EXPECT_FALSE(video.Advance(0.1)); // it has ended and holds its last frame
    EXPECT_TRUE(HasPicture(video.Frame()));
}

TEST(OpenVideo, RefusesWhatIsNotAVideo) {
    TempFolder dir;
    const std::string clip = *platform::ReadFile(Sample("tidetoast_wide.mp4"));
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "text.mp4", "this is plain text, not a video"));
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "half.mp4", clip.substr(0, 600)));
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "empty.mp4", ""));
    for (auto name : {"text.mp4", "half.mp4", "empty.mp4", "missing.mp4"})
        EXPECT_FALSE(platform::OpenVideo(dir / name)) << name;
    // A still picture is not a video, whatever its name says.
    fs::copy_file(Sample("tidetoast_icon.png"), dir / "still.mp4");
    EXPECT_FALSE(platform::OpenVideo(dir / "still.mp4"));
}

} // namespace
