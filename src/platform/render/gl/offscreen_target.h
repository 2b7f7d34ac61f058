// OffscreenTarget: a framebuffer of its own size (colour and depth) to draw into without a
// visible window, and its pixels read back (screenshots, render tests).
//
//   OffscreenTarget target;
//   target.create(540, 960, error);
//   target.bind();  renderer.draw(world, 540, 960);
//   std::vector<uint8_t> rgba = target.readPixels();   // rows from the top, 4 bytes a pixel
//   writePng("shot.png", 540, 960, rgba, error);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sbs {

class OffscreenTarget {
 public:
  OffscreenTarget() = default;
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // Needs a current context. False with `error` set when the framebuffer is incomplete.
  bool create(int width, int height, std::string& error);
  void bind() const;
  int width() const { return width_; }
  int height() const { return height_; }
  // RGBA, top row first (as images are stored), after everything drawn so far has finished.
  std::vector<uint8_t> readPixels() const;

 private:
  void destroy();

  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

// Writes RGBA rows (top first) as a PNG. False with `error` naming the file when it cannot.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

}  // namespace sbs
