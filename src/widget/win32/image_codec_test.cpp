/*
 * Tests the WIC codec: a PNG round trip of a small 3 x 2 image at 144 DPI, the rejection of null,
 * empty, junk and truncated input, and the file writer's temporary sibling and failure paths.
 */
#include "widget/win32/image_codec.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace Corvan::Widget {
namespace {

// A 3 x 2 image: opaque red, half-transparent green (premultiplied), clear,
// opaque blue, opaque white, quarter-transparent grey.
PixelImage Sample() {
  std::vector<uint8_t> bgra = {
      0, 0, 255, 255, 0, 128, 0, 128, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 32, 32, 32, 64,
  };
  return PixelImage::Own(3, 2, bgra, 144);
}

TEST(ImageCodec, PngRoundTripKeepsPixelsAndResolution) {
  PixelImage image = Sample();
  std::vector<uint8_t> png = EncodeImage(image, ImageFormat::Png);
  // The output must be longer than the eight-byte PNG signature, whose second byte is 'P'.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  PixelImage back = DecodeImage(png.data(), png.size());
  ASSERT_EQ(back.width(), 3u);
  ASSERT_EQ(back.height(), 2u);
  EXPECT_NEAR(back.dpi(), 144, 0.5);
  // 24 bytes: six pixels of four bytes each.
  for (size_t i = 0; i < 24; ++i) {
    // Straight alpha in the file: premultiplying back may round by one.
    EXPECT_NEAR(back.pixels()[i], image.pixels()[i], 1) << i;
  }
}

TEST(ImageCodec, DamagedInputGivesAnEmptyImage) {
  std::vector<uint8_t> png = EncodeImage(Sample(), ImageFormat::Png);
  std::vector<uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The cases cover a null pointer with a nonzero length, a zero length, bytes that match no
  // decoder, and a valid PNG cut in half.
  struct Case {
    const uint8_t* bytes;
    size_t length;
  } cases[] = {
      {nullptr, 10}, {png.data(), 0}, {junk.data(), junk.size()}, {png.data(), png.size() / 2},  // cut short
  };
  for (const Case& c : cases) {
    PixelImage image = DecodeImage(c.bytes, c.length);
    EXPECT_TRUE(image.Empty());
    // An empty result still reports the default 96 DPI.
    EXPECT_EQ(image.dpi(), 96);
  }
  EXPECT_TRUE(EncodeImage(PixelImage(), ImageFormat::Png).empty());
}

TEST(ImageCodec, WritesPngFilesThroughATemporarySibling) {
  wchar_t dir[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
  std::wstring path = std::wstring(dir) + L"corvan-image-codec-test.png";
  std::u16string path16(path.begin(), path.end());
  ASSERT_TRUE(WritePngFile(Sample(), path16));
  // After success, the temporary sibling must be gone because it was moved onto the target.
  EXPECT_EQ(GetFileAttributesW((path + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(WritePngFile(PixelImage(), path16));  // nothing to write leaves the file alone
  EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileW(path.c_str());
  // A folder that doesn't exist makes CreateFileW fail, so the call returns false.
  EXPECT_FALSE(WritePngFile(Sample(), u"Z:\\no\\such\\folder\\x.png"));
}

}  // namespace
}  // namespace Corvan::Widget
