/*
 * Renders into a framebuffer backed by colour and depth renderbuffers, then copies the colour to
 * memory for stb to write as a PNG. create() must succeed before the target is used, since until
 * then fbo_ is 0, the context's default framebuffer. A successful create() and readPixels() both
 * leave this framebuffer bound, so a caller drawing elsewhere must bind its own again.
 */
#include "platform/render/gl/offscreen_target.h"

#include <stb/stb_image_write.h>

#include <algorithm>

#include "platform/render/gl/gl.h"

namespace sbs {

OffscreenTarget::~OffscreenTarget() { destroy(); }

// Zeroing the names lets create(), its failure path and the destructor all call this without
// deleting anything twice.
void OffscreenTarget::destroy() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
}

bool OffscreenTarget::create(int width, int height, std::string& error) {
  destroy();
  width_ = width;
  height_ = height;
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error =
        "offscreen framebuffer of " + std::to_string(width) + "x" + std::to_string(height) + " is incomplete";
    destroy();
    return false;
  }
  return true;
}

void OffscreenTarget::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

// Swaps rows from both ends inwards: with 5 rows, 0 and 4 then 1 and 3 trade places and row 2
// stays. The pack alignment of 1 keeps rows free of padding, as the buffer size assumes.
std::vector<uint8_t> OffscreenTarget::readPixels() const {
  const auto rowBytes = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(height_));
  bind();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL reads bottom row first.
  for (size_t top = 0, bottom = static_cast<size_t>(height_) - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                     pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                     pixels.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
  return pixels;
}

// rgba must hold width * height * 4 bytes, tightly packed, as readPixels() returns them.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = path + ": cannot write the PNG";
    return false;
  }
  return true;
}

}  // namespace sbs
