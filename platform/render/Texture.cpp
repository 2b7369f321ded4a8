/*
 * Holds a texture's CPU side and tells the renderer what to upload: a raised version_ asks for a
 * whole upload, entries in pending_ for partial ones. Pixels are either stored, or redrawn by
 * generator_ on demand and released after upload; generatedNow_ says whether a drawn set is held
 * at the moment. With ownerDraws_ set, the generator survives writes and resizes, and a bit per
 * texel answers opacity queries while the pixels are away. Otherwise the first edit turns a
 * generated texture into an ordinary one through MakeOrdinary.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cstring>

namespace platform {

Texture::Texture(int width, int height, TextureFormat format, int residentRows, glm::u8vec4 fill)
    : width_(0), height_(0), format_(format), fill_(fill) {
  width_ = std::clamp(width, 1, 8192);
  height_ = std::clamp(height, 1, 8192);
  // The default of 1 << 30 rows clamps to the height, which means every row is kept.
  residentRows_ = std::clamp(residentRows, 0, height_);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(residentRows_) * static_cast<size_t>(bytesPerPixel()), 0);
}

void Texture::Resize(int width, int height) {
  // A picture from Generated fits only the size it was made for, so its generator goes; an owner's
  // drawing stays and must give the new size from now on.
  if (!ownerDraws_) {
    generator_ = nullptr;
    generatedNow_ = false;
  }
  // Read before height_ changes: a texture keeping all 256 of 256 rows keeps all 512 after growing
  // to 512, while one keeping 64 of 256 stays at 64.
  const bool allKept = residentRows_ == height_;
  width_ = std::clamp(width, 1, 8192);
  height_ = std::clamp(height, 1, 8192);
  residentRows_ = allKept ? height_ : std::min(residentRows_, height_);
  if (ownerDraws_)
    DropDrawnPixels();
  else
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(residentRows_) * static_cast<size_t>(bytesPerPixel()), 0);
  pending_.clear();
  ++version_;
}

// Rows are stored top down without gaps, so changing the buffer's length keeps the leading rows
// and adds zeroed ones at the end. Queued writes are dropped because the raised version asks for a
// whole upload.
void Texture::KeepRowsOnCpu(int rows, glm::u8vec4 fill) {
  if (!ownerDraws_) MakeOrdinary();
  rows = std::clamp(rows, 0, height_);
  fill_ = fill;
  if (rows == residentRows_) return;
  residentRows_ = rows;
  if (ownerDraws_) {
    DropDrawnPixels();
  } else {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(rows) * static_cast<size_t>(bytesPerPixel()));
    pixels_.shrink_to_fit();
  }
  pending_.clear();
  ++version_;
}

// Pixels held so far are let go at once, so `draw` has to be able to reproduce them from the
// start.
void Texture::DrawKeptRowsWith(std::function<std::vector<uint8_t>()> draw) {
  generator_ = std::move(draw);
  ownerDraws_ = static_cast<bool>(generator_);
  if (!ownerDraws_) return;
  DropDrawnPixels();
  ++version_;
}

void Texture::DropDrawnPixels() {
  generatedNow_ = false;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(pixels_);
  std::vector<uint64_t>().swap(opaque_);
  opaqueKnown_ = false;
}

// `pitch` is the byte distance between source rows, which may be wider than the block. The block
// must lie within the kept rows, as opaque_ has no bits beyond them. In a texture 100 wide, texel
// (5, 2) is bit 205: word 3, bit 13.
void Texture::MarkOpaque(int x, int y, int w, int h, const uint8_t* data, size_t pitch) const {
  const size_t bpp = static_cast<size_t>(bytesPerPixel());
  for (int r = 0; r < h; ++r) {
    const uint8_t* src = data + static_cast<size_t>(r) * pitch;
    size_t bit = static_cast<size_t>(y + r) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    for (int c = 0; c < w; ++c, ++bit, src += bpp) {
      // The AND of four bytes is 255 only when each of them is 255.
      const bool white = bpp == 1 ? src[0] == 255 : (src[0] & src[1] & src[2] & src[3]) == 255;
      if (white)
        opaque_[bit / 64] |= uint64_t{1} << (bit % 64);
      else
        opaque_[bit / 64] &= ~(uint64_t{1} << (bit % 64));
    }
  }
}

bool Texture::AllOpaqueWhite(int x0, int y0, int x1, int y1) const {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, width_ - 1), y1 = std::min(y1, height_ - 1);
  // A range that clips to nothing gives false, not a vacuous true.
  if (x1 < x0 || y1 < y0 || y1 >= residentRows_) return false;
  // Answering from the bits avoids redrawing the whole atlas for one query. Before the first
  // drawing there are no bits, so the code falls through to pixels(), whose Generate() call fills
  // them.
  if (ownerDraws_ && !generatedNow_ && opaqueKnown_) {
    for (int y = y0; y <= y1; ++y)
      for (size_t bit = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x0), end = bit + static_cast<size_t>(x1 - x0) + 1;
           bit < end; ++bit)
        if (!(opaque_[bit / 64] >> (bit % 64) & 1)) return false;
    return true;
  }
  const std::vector<uint8_t>& px = pixels();
  const size_t bpp = static_cast<size_t>(bytesPerPixel());
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* row = &px[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x0)) * bpp];
    for (size_t i = 0; i < static_cast<size_t>(x1 - x0 + 1) * bpp; ++i)
      if (row[i] != 255) return false;
  }
  return true;
}

// version_ stays as it is, since a queued block needs only a partial upload. The bytes are copied,
// so `data` is not needed after the call.
void Texture::WriteRegion(int x, int y, int w, int h, const uint8_t* data) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
  if (!data || x1 <= x0 || y1 <= y0) return;
  // A generated picture is drawn first, so the block lands on top of it.
  if (!ownerDraws_) MakeOrdinary();
  const size_t bpp = static_cast<size_t>(bytesPerPixel());
  // Source rows keep the caller's full width even when the block is clipped: with x = -2 and w =
  // 10, columns 0..7 are written from source columns 2..9.
  const size_t srcRow = static_cast<size_t>(w) * bpp;
  const size_t rowBytes = static_cast<size_t>(x1 - x0) * bpp;
  // Without a live context, or before this texture's first upload in it, the whole upload that
  // must come first takes the kept rows from the CPU; rows kept on the GPU alone have nowhere to go.
  const uint64_t live = gpu::LiveContext();
  const bool queue = live != 0 && (y1 > residentRows_ || gpu_.context == live);
  PendingWrite write{x0, y0, x1 - x0, y1 - y0, {}};
  if (queue) write.bytes.resize(rowBytes * static_cast<size_t>(y1 - y0));
  write.bytes.resize(rowBytes * static_cast<size_t>(y1 - y0));
  for (int row = y0; row < y1; ++row) {
    const uint8_t* src = data + static_cast<size_t>(row - y) * srcRow + static_cast<size_t>(x0 - x) * bpp;
    if (queue) std::memcpy(&write.bytes[static_cast<size_t>(row - y0) * rowBytes], src, rowBytes);
    // Drawn rows that are away now come back from the owner's drawing, which has this write.
    if (row < residentRows_ && pixelsHeld())
      std::memcpy(&pixels_[(static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(x0)) * bpp], src, rowBytes);
  }
  // The bits follow each write even while the pixels are away, or AllOpaqueWhite would answer from
  // the older contents.
  if (opaqueKnown_ && y0 < residentRows_)
    MarkOpaque(x0, y0, x1 - x0, std::min(y1, residentRows_) - y0,
               data + static_cast<size_t>(y0 - y) * srcRow + static_cast<size_t>(x0 - x) * bpp, srcRow);
  if (queue) pending_.push_back(std::move(write));
}

// Constructed with no kept rows so that no pixel memory is allocated, then marked as keeping all
// of them so that reads go through the generator. Without `make`, a stub returning nothing still
// marks the texture as generated, and it draws as transparent.
std::shared_ptr<Texture> Texture::Generated(int width, int height, std::function<Image()> make) {
  auto t = std::make_shared<Texture>(width, height, TextureFormat::RGBA8, 0);
  t->residentRows_ = t->height_;
  if (make)
    t->generator_ = [make = std::move(make), w = t->width_, h = t->height_]() -> std::vector<uint8_t> {
      Image image = make();
      // The captured size is the clamped one, so an image beyond the limits fails this test; the
      // empty result makes Generate() fill with zeros.
      if (image.width == w && image.height == h && image.pixels.size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
        return std::move(image.pixels);
      return {};
    };
  else
    t->generator_ = [] { return std::vector<uint8_t>{}; };
  return t;
}

void Texture::Generate() const {
  // Set before the generator runs, so that reading this texture's pixels from inside it does not
  // start another drawing.
  generatedNow_ = true;
  const size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(residentRows_) * static_cast<size_t>(bytesPerPixel());
  std::vector<uint8_t> drawn = generator_ ? generator_() : std::vector<uint8_t>{};
  if (drawn.size() == bytes)
    pixels_ = std::move(drawn);
  else
    pixels_.assign(bytes, 0);
  if (ownerDraws_) {
    // Rounded up to whole words: 65 texels take two.
    opaque_.assign((static_cast<size_t>(width_) * static_cast<size_t>(residentRows_) + 63) / 64, 0);
    MarkOpaque(0, 0, width_, residentRows_, pixels_.data(), static_cast<size_t>(width_) * static_cast<size_t>(bytesPerPixel()));
    opaqueKnown_ = true;
  }
}

// Only the pixels go; the opacity bits stay for AllOpaqueWhite.
void Texture::ReleaseGeneratedPixels() const {
  if (!generator_ || !generatedNow_) return;
  generatedNow_ = false;
  std::vector<uint8_t>().swap(pixels_);
}

void Texture::MakeOrdinary() {
  if (!generator_) return;
  // The pixels must be drawn before the generator is dropped, as nothing could supply them
  // afterwards.
  if (!generatedNow_) Generate();
  generator_ = nullptr;
  generatedNow_ = false;
  ownerDraws_ = false;
  std::vector<uint64_t>().swap(opaque_);
  opaqueKnown_ = false;
}

std::shared_ptr<Texture> Texture::FromImage(const Image& image) {
  auto t = std::make_shared<Texture>(image.width, image.height, TextureFormat::RGBA8);
  // The constructor clamps the size, so an image whose byte count does not match leaves the
  // texture zeroed.
  if (!image.empty() && image.pixels.size() == t->pixels_.size()) t->pixels_ = image.pixels;
  return t;
}

// One instance serves all callers, so an edit to it would show wherever it is used.
const std::shared_ptr<Texture>& Texture::White() {
  static const std::shared_ptr<Texture> white = [] {
    auto t = std::make_shared<Texture>(1, 1);
    t->name = "White";
    t->SetPixel(0, 0, {255, 255, 255, 255});
    return t;
  }();
  return white;
}

void Texture::SetPixel(int x, int y, glm::u8vec4 color) {
  // Comes before the range check because pixels_ may be empty until drawn; even a write out of
  // range therefore ends the generated state.
  MakeOrdinary();
  if (x < 0 || y < 0 || x >= width_ || y >= residentRows_) return;
  const size_t bpp = static_cast<size_t>(bytesPerPixel());
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * bpp];
  if (bpp == 4)
    std::memcpy(p, &color, 4);
  else
    p[0] = color.a;
  ++version_;
}

// Outside the texture gives transparent black. Rows below the kept ones give the fill colour,
// whatever WriteRegion has sent to the GPU there. One-byte textures read as white with the stored
// byte as alpha.
glm::u8vec4 Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  if (y >= residentRows_) return fill_;
  if (generator_ && !generatedNow_) Generate();
  const size_t bpp = static_cast<size_t>(bytesPerPixel());
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * bpp];
  if (bpp == 4) return {p[0], p[1], p[2], p[3]};
  return {255, 255, 255, p[0]};
}

}  // namespace platform
