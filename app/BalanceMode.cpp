// `fendrix balance`: the autoplay bot over many seeds, one simulator process per seed (the engine
// keeps one scene per process, so seeds do not share a process), a few at a time; their castle
// lines are read as they come and summed into DIR/balance.md and DIR/balance.svg.
#include "app/BalanceReport.h"
#include "app/Modes.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Starts up to `jobs` simulator children at once and polls them with waitpid until the last has
// ended. RunBalance prepares one Job per seed, Start spawns its child with stderr sent to the
// job's log, and ReadNew follows that log by offset, so castle lines arrive while the child still
// runs. The Job vector carries the shared state: pid and done say whether a child runs, run
// gathers its results. After the last child is reaped the runs go through Summarize, and the two
// report files are written from that one summary.
extern char** environ;

namespace app {

namespace {

namespace fs = std::filesystem;
using balance::SeedRun;

/// One simulator and the log it writes its castle lines to.
struct Job {
    SeedRun run;
    fs::path log;
    // Stays -1 until Start spawns the child; a positive pid with done still false is how the loops
    // pick out a running simulator.
    pid_t pid = -1;
    bool done = false;
    std::streamoff readTo = 0; // how far the log has been read
    std::string partial;       // a line still being written
    // The furthest frame known from the log, an estimate for Progress until the closing line gives
    // the total.
    std::int64_t framesSeen = 0;
};

/// Reads the lines the simulator has finished writing since the last call.
void ReadNew(Job& j) {
    std::ifstream in(j.log, std::ios::binary);
    if (!in) return;
    // The log is opened afresh on each call and read from the saved offset, which picks up what
    // the child has appended. Binary mode keeps the offset equal to the bytes read.
    in.seekg(j.readTo);
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    j.readTo += static_cast<std::streamoff>(chunk.size());
    // A read can end in the middle of a line: "castle 3 lev" waits here until a later call brings
    // the rest and its newline.
    j.partial += chunk;
    std::size_t start = 0, nl;
    while ((nl = j.partial.find('\n', start)) != std::string::npos) {
        const std::string line = j.partial.substr(start, nl - start);
        start = nl + 1;
        balance::Castle c;
        std::int64_t frames = 0;
        if (balance::ParseCastleLine(line, c)) {
            j.run.castles.push_back(c);
            j.framesSeen = std::max(j.framesSeen, c.screenFrame);
        } else if (balance::ParseAutoplayLine(line, frames)) {
            j.run.finished = true;
            j.framesSeen = frames;
        } else if (!line.empty() && j.run.error.empty()) {
            // Only the first unrecognised line is kept, since later ones would overwrite the
            // message that started the trouble.
            j.run.error = line; // the simulator's own message (broken content, a bad option)
        }
    }
    j.partial.erase(0, start);
}

// Needs run.seed and log set beforehand. On failure it returns false with the reason in err; on
// success pid holds the child, which the caller must reap.
bool Start(Job& j, const BalanceOptions& o, std::string& err) {
    std::vector<std::string> args{o.binary,
                                  "sim",
                                  "--autoplay",
                                  "--castles",
                                  "--quiet",
                                  "--frames",
                                  std::to_string(o.frames),
                                  "--seed",
                                  std::to_string(j.run.seed)};
    if (!o.contentDir.empty()) {
        args.push_back("--content");
        args.push_back(o.contentDir);
    }
    if (!o.prefsPath.empty()) {
        // Each seed plays on from its own copy of the stored start.
        const fs::path copy = fs::path(j.log).replace_extension(".prefs.sqlite");
        std::error_code ec;
        fs::copy_file(o.prefsPath, copy, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            err = "cannot copy the prefs store to " + copy.string() + ": " + ec.message();
            return false;
        }
        args.push_back("--prefs");
        args.push_back(copy.string());
    }
    // These pointers refer to the strings in args, so args must be complete by now and stay
    // unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Truncating drops the lines of an earlier run with the same seed, which matches readTo
    // starting at 0.
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, j.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn returns the error number itself, hence strerror(rc), and does not search PATH.
    const int rc = posix_spawn(&j.pid, o.binary.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        err = "cannot start " + o.binary + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

void Progress(const std::vector<Job>& jobs, const BalanceOptions& o, double seconds, bool tty, bool last) {
    int done = 0, running = 0;
    std::size_t castles = 0;
    std::int64_t frames = 0;
    for (const Job& j : jobs) {
        done += j.done;
        running += j.pid > 0 && !j.done;
        castles += j.run.castles.size();
        // A finished job counts with its full frame budget even if it failed early, so the share
        // ends at 100%. With 4 seeds of 1000 frames, one done and one at 600, it is 1600 / 4000 =
        // 40%.
        frames += j.done ? o.frames : j.framesSeen;
    }
    const double share =
        jobs.empty() ? 1 : static_cast<double>(frames) / (static_cast<double>(o.frames) * jobs.size());
    char line[160];
    std::snprintf(line, sizeof line,
                  "balance: %d/%zu seeds done, %d running, %zu castles, %3.0f%% of the frames, %.0f s", done,
                  jobs.size(), running, castles, share * 100, seconds);
    // On a terminal the line is redrawn in place; in a log, a line per finished seed and every 10 s.
    if (tty)
        std::cerr << "\r" << line << "\033[K" << (last ? "\n" : "") << std::flush;
    else
        std::cerr << line << "\n";
}

bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the check flushes the buffer, so a write that fails at the very end, as on a
    // full disk, is reported too.
    out.close();
    return static_cast<bool>(out);
}

} // namespace

// Returns 0 when all seeds finished, 1 when the report was written but some seed did not finish,
// and 2 when setup, a spawn or writing the report failed.
int RunBalance(const BalanceOptions& opts) {
    BalanceOptions o = opts;
    if (o.binary.empty()) {
        std::error_code ec;
        // On Linux this link names the running executable, which then serves as the simulator too.
        o.binary = fs::read_symlink("/proc/self/exe", ec).string();
        if (ec) {
            std::cerr << "fendrix: cannot find this executable to run the simulator: " << ec.message()
                      << "\n";
            return 2;
        }
    }
    if (::access(o.binary.c_str(), X_OK) != 0) {
        std::cerr << "fendrix: --binary \"" << o.binary << "\" is not an executable file\n";
        return 2;
    }
    std::error_code ec;
    fs::create_directories(o.outDir, ec);
    if (ec || !fs::is_directory(o.outDir)) {
        std::cerr << "fendrix: cannot make the folder \"" << o.outDir << "\"\n";
        return 2;
    }
    std::vector<Job> jobs(static_cast<std::size_t>(o.seeds));
    for (int i = 0; i < o.seeds; ++i) {
        Job& j = jobs[static_cast<std::size_t>(i)];
        j.run.seed = o.firstSeed + static_cast<std::uint64_t>(i);
        j.log = fs::path(o.outDir) / ("seed-" + std::to_string(j.run.seed) + ".log");
    }
    const bool tty = ::isatty(STDERR_FILENO) == 1;
    const auto t0 = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    std::size_t next = 0;
    int running = 0, finishedSeeds = 0;
    // With -1 a terminal gets its first line at once (0 + 1 >= 0.5), while a log waits for a
    // finished seed or about 9 s.
    double lastDraw = -1;
    while (finishedSeeds < o.seeds) {
        while (running < o.jobs && next < jobs.size()) {
            std::string err;
            if (!Start(jobs[next], o, err)) {
                std::cerr << "fendrix: " << err << "\n";
                // Children already running are waited for, not killed, so none is left behind as a
                // zombie.
                for (Job& j : jobs)
                    if (j.pid > 0 && !j.done) ::waitpid(j.pid, nullptr, 0);
                return 2;
            }
            ++next;
            ++running;
        }
        bool changed = false;
        for (Job& j : jobs) {
            if (j.pid <= 0 || j.done) continue;
            int status = 0;
            // WNOHANG makes this return 0 while the child still runs, so one slow seed does not
            // hold up the others.
            const pid_t r = ::waitpid(j.pid, &status, WNOHANG);
            if (r == 0) continue;
            j.done = true;
            --running;
            ++finishedSeeds;
            changed = true;
            // This last read comes after the exit, so lines written just before it are not lost,
            // and before the checks below, which rely on finished and error.
            ReadNew(j);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                // A bad exit overrides a closing line already read. The message joins both causes,
                // as in "exit code 2: " followed by the simulator's own line.
                j.run.finished = false;
                const std::string how = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                                          : "signal " + std::to_string(WTERMSIG(status));
                j.run.error = j.run.error.empty() ? how : how + ": " + j.run.error;
            } else if (!j.run.finished && j.run.error.empty()) {
                j.run.error = "no closing line from the simulator";
            }
        }
        const double now = elapsed();
        if (changed || now - lastDraw >= (tty ? 0.5 : 10.0)) {
            for (Job& j : jobs)
                if (j.pid > 0 && !j.done) ReadNew(j);
            Progress(jobs, o, now, tty, finishedSeeds == o.seeds);
            lastDraw = now;
        }
        if (finishedSeeds < o.seeds) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    std::vector<SeedRun> runs;
    bool allFinished = true;
    // Runs are taken in job order, not in the order they ended, so the report lists seeds
    // ascending. Castles of a failed seed are still counted.
    for (Job& j : jobs) {
        allFinished = allFinished && j.run.finished;
        runs.push_back(j.run);
    }
    const balance::Summary summary = balance::Summarize(runs);
    const balance::RunInfo info{o.binary, o.contentDir, o.prefsPath, o.frames};
    const fs::path md = fs::path(o.outDir) / "balance.md", svg = fs::path(o.outDir) / "balance.svg";
    if (!WriteFile(md, balance::Markdown(summary, info)) || !WriteFile(svg, balance::Svg(summary, info))) {
        std::cerr << "fendrix: cannot write the report to \"" << o.outDir << "\"\n";
        return 2;
    }
    std::cout << "balance: " << md.string() << " and " << svg.string()
              << " (the castle lines of each seed in " << (fs::path(o.outDir) / "seed-N.log").string()
              << ")\n";
    if (!allFinished) {
        for (const Job& j : jobs)
            if (!j.run.finished)
                std::cerr << "fendrix: seed " << j.run.seed << " did not finish: " << j.run.error << "\n";
        return 1;
    }
    return 0;
}

} // namespace app
