/*
 * Formats input events as the JSON lines that Script::Parse reads and appends them to one open
 * file. Pointer and key lines carry the frame last given to SetFrame, so it has to be called
 * before that frame's inputs arrive; OnAd is handed its frame instead. Everything after the header
 * goes through Line, which drops text when no file is open or Finish has run.
 */
#include "platform/host/ScriptRecorder.h"

#include "platform/services/LocalAds.h"

#include <cerrno>
#include <cstring>

namespace fx {

namespace {

// Lines are short; the longest is a pointer line with two floats.
constexpr std::size_t kLineMax = 192;

} // namespace

// The file is closed here alone; Finish only ends the writing.
ScriptRecorder::~ScriptRecorder() {
    if (file_) std::fclose(file_);
}

bool ScriptRecorder::Open(const std::string& path, std::uint64_t seed, const std::string& prefsCopy,
                          std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    // Both header lines start with '#', so Parse skips them. The seed is noted because the script
    // holds only input, while Host::Start seeds the scene's random numbers from its options.
    std::string head = "# fendrix recording, seed " + std::to_string(seed) + "\n# replay: fendrix sim --seed " +
                       std::to_string(seed) + (prefsCopy.empty() ? "" : " --prefs " + prefsCopy) + " --script " +
                       path + "\n";
    std::fputs(head.c_str(), file_);
    std::fflush(file_);
    return true;
}

void ScriptRecorder::Line(const char* text) {
    if (!file_ || finished_) return;
    std::fputs(text, file_);
    std::fflush(file_);
}

void ScriptRecorder::SetFrame(std::uint64_t frame) {
    frame_ = frame;
    // marked_ keeps a repeated call from writing the mark twice: SetFrame(120) called two times
    // gives one "# frame 120".
    if (frame == 0 || frame % 60 != 0 || frame == marked_) return;
    marked_ = frame;
    char line[kLineMax];
    std::snprintf(line, sizeof line, "# frame %llu\n", static_cast<unsigned long long>(frame));
    Line(line);
}

void ScriptRecorder::OnPointer(Pointer phase, Vec2 p) {
    const char* what = phase == Pointer::Down ? "down" : phase == Pointer::Move ? "move" : "up";
    // With a 20-digit frame number and two 15-character floats the line is about 95 characters,
    // well within the buffer, so snprintf does not cut it.
    char line[kLineMax];
    // %.9g keeps every bit of a float: the replay feeds the game the very same positions.
    std::snprintf(line, sizeof line, "{\"frame\": %llu, \"pointer\": \"%s\", \"x\": %.9g, \"y\": %.9g}\n",
                  static_cast<unsigned long long>(frame_), what, double(p.x), double(p.y));
    Line(line);
}

void ScriptRecorder::OnKey(const std::string& key) {
    // The script knows the back key only; other keys reach the game as pointer input.
    if (key != "Escape") return;
    char line[kLineMax];
    std::snprintf(line, sizeof line, "{\"frame\": %llu, \"key\": \"Escape\"}\n",
                  static_cast<unsigned long long>(frame_));
    Line(line);
}

void ScriptRecorder::OnAd(AdOutcome outcome, std::uint64_t frame) {
    // These are the words Script::Parse accepts for "ad"; any other would stop the replay at that
    // line.
    const char* what = outcome == AdOutcome::Reward ? "reward" : outcome == AdOutcome::Close ? "close" : "fail";
    char line[kLineMax];
    std::snprintf(line, sizeof line, "{\"frame\": %llu, \"ad\": \"%s\"}\n", static_cast<unsigned long long>(frame),
                  what);
    Line(line);
}

void ScriptRecorder::Finish(std::uint64_t frames) {
    if (!file_ || finished_) return;
    char line[kLineMax];
    std::snprintf(line, sizeof line, "# frames: %llu\n", static_cast<unsigned long long>(frames));
    Line(line);
    // Set after the closing line, since Line writes nothing once it is true.
    finished_ = true;
}

} // namespace fx
