#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/Texture.h"

using namespace platform;

namespace {

// An 8 x 4 one-byte texture keeping its top 3 rows, drawn by its owner: opaque in columns 0..3 of
// the kept rows and whatever the owner has written since.
struct Drawn {
  std::vector<uint8_t> rows = std::vector<uint8_t>(8 * 3, 0);
  int draws = 0;
  Drawn() {
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) rows[static_cast<size_t>(y * 8 + x)] = 255;
  }
};

}  // namespace

// Whether a box is opaque white has the same answer from the pixels and from the bits kept while
// they are away, before and after writes, and past the kept rows it is always no.
TEST(Texture, OwnerDrawnRowsAnswerOpacityWhileAwayAndComeBackWithTheWrites) {
  Drawn owner;
  Texture t(8, 4, TextureFormat::R8, 3);
  t.DrawKeptRowsWith([&owner] {
    ++owner.draws;
    return owner.rows;
  });
  EXPECT_FALSE(t.generated()) << "not a picture that may be let go whole";
  EXPECT_FALSE(t.pixelsHeld());
  EXPECT_EQ(owner.draws, 0);

  struct Box {
    int x0, y0, x1, y1;
    bool white;
  };
  const std::vector<Box> boxes = {{0, 0, 3, 2, true}, {0, 0, 4, 2, false}, {2, 1, 3, 1, true},
                                  {0, 0, 3, 3, false} /* a row kept on the GPU alone */, {-5, -5, 1, 1, true}};
  auto check = [&](const char* when) {
    for (const Box& b : boxes)
      EXPECT_EQ(t.AllOpaqueWhite(b.x0, b.y0, b.x1, b.y1), b.white) << when << " " << b.x0 << "," << b.y0 << ".." << b.x1 << "," << b.y1;
  };
  check("drawn");
  EXPECT_EQ(owner.draws, 1);
  t.ReleaseGeneratedPixels();  // what a whole upload does
  EXPECT_FALSE(t.pixelsHeld());
  check("away");
  EXPECT_EQ(owner.draws, 1) << "answered from the bits";

  // A write while the pixels are away: the owner's drawing has it from now on.
  const std::vector<uint8_t> clear(2, 0), white(4, 255);
  owner.rows[1 * 8 + 2] = owner.rows[1 * 8 + 3] = 0;
  t.WriteRegion(2, 1, 2, 1, clear.data());
  for (int x = 4; x < 6; ++x) owner.rows[static_cast<size_t>(x)] = owner.rows[static_cast<size_t>(8 + x)] = 255;
  t.WriteRegion(4, 0, 2, 2, white.data());
  EXPECT_FALSE(t.AllOpaqueWhite(2, 1, 3, 1));
  EXPECT_TRUE(t.AllOpaqueWhite(0, 0, 5, 0));
  EXPECT_FALSE(t.AllOpaqueWhite(0, 0, 5, 2));
  EXPECT_EQ(owner.draws, 1);
  EXPECT_EQ(t.GetPixel(4, 1).a, 255);
  EXPECT_EQ(t.GetPixel(3, 1).a, 0);
  EXPECT_EQ(owner.draws, 2) << "a read draws the rows again";
  EXPECT_TRUE(t.pixels() == owner.rows);

  // Growing keeps the owner's drawing; the rows come back at their new size.
  owner.rows.resize(8 * 4, 0);
  t.KeepRowsOnCpu(4, {0, 0, 0, 0});
  EXPECT_FALSE(t.pixelsHeld());
  EXPECT_EQ(t.pixels().size(), 8u * 4u);
  EXPECT_FALSE(t.generated());
  // Editing makes it an ordinary texture that keeps its pixels.
  t.EditPixels()[0] = 7;
  t.ReleaseGeneratedPixels();
  EXPECT_TRUE(t.pixelsHeld());
  EXPECT_EQ(t.GetPixel(0, 0).a, 7);
}

// A picture without a drawing, or with one of another size, uploads as transparency of the
// texture's own size rather than reading past an empty buffer.
TEST(Texture, GeneratedWithoutAFittingPictureIsTransparentAtItsSize) {
  for (auto t : {Texture::Generated(3, 2, nullptr), Texture::Generated(3, 2, [] { return Image(2, 2); })}) {
    EXPECT_EQ(t->pixels().size(), 3u * 2u * 4u);
    EXPECT_EQ(t->GetPixel(2, 1), glm::u8vec4(0, 0, 0, 0));
    EXPECT_TRUE(t->generated());
  }
}
