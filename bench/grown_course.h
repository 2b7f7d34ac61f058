// Level 1 grown along z for benchmarks that ask how a cost follows a level's length: its course
// (everything under "Track" but the end gate, and the scenery beside it) laid down `copies` times
// one after the other, so the density of gifts, flights, buttons and pits stays level 1's, with the
// end gate and the backdrop moved past the last copy. One copy is level 1 itself.
//
//   bench::GrownCourseFile course(10);        // written to a private temporary folder
//   options.source = RunnerOptions::SceneSource::File;
//   options.sceneFile = course.path();
#pragma once

#include <string>

#include "platform/scene/type_info.h"

namespace sbs::bench {

// Level 1's course length: where its end gate stands, and so where each next copy begins.
inline constexpr float kLevel1CourseLength = 170.0f;

// The scene document of `level` (level 1's) with its course laid down `copies` times (at least 1).
Json growCourse(const Json& level, int copies, float courseLength = kLevel1CourseLength);

// The grown level 1, read from the assets folder and written into a folder of its own made with
// mkdtemp, removed again with it. path() is empty, and error() says why, when that failed.
class GrownCourseFile {
 public:
  explicit GrownCourseFile(int copies);
  ~GrownCourseFile();
  GrownCourseFile(const GrownCourseFile&) = delete;
  GrownCourseFile& operator=(const GrownCourseFile&) = delete;

  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  std::string dir_;
  std::string path_;
  std::string error_;
};

}  // namespace sbs::bench
