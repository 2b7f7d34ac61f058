// Animator controller files (assets/anim/NAME.json; the format is in docs/animator-format.md):
// checking them, and turning a checked document into a Controller.
//
//   Problems problems;
//   auto controller = loadControllerFile("assets/anim/man.json", problems);
//   for (const Problem& p : problems) puts(formatProblem(p).c_str());
//
// Validation lists every problem it finds, each with the JSON pointer of the offending value, so
// a designer fixes a file in one pass instead of one error per run.
#pragma once

#include <memory>
#include <string>

#include "platform/anim/controller.h"
#include "platform/assets/problem.h"
#include "platform/scene/type_info.h"

namespace sbs {

// Where controller `name` lives in the assets folder `assetsDir`: <assetsDir>/anim/NAME.json.
std::string controllerFilePath(const std::string& assetsDir, const std::string& name);
// Empty when `name` can name a controller, else why not. A name is plain (no folder, no "..", not a
// path of its own), so an Animator's controller never reaches a file outside the assets' anim/.
std::string controllerNameProblem(const std::string& name);

// Every problem of a controller document; empty when it is fine. `file` names the file in each
// problem.
Problems validateController(const Json& doc, const std::string& file);

// The controller of a document that validateController accepted (anything else is undefined).
std::shared_ptr<const Controller> buildController(const Json& doc, std::string name);

// Reads, checks and builds the controller in the file at `path`. On any problem, appends them all
// to `problems` and returns null. A file that is not JSON gives one problem at "line L, column C".
std::shared_ptr<const Controller> loadControllerFile(const std::string& path, Problems& problems);

}  // namespace sbs
