#pragma once
// Decoding and re-encoding pictures away from the main thread. A picture from outside (a download
// or a cached file) may be large or hostile: its header is checked against a limit first, and the
// work that remains runs on one worker thread so that a frame never waits for it. Results reach the
// caller on the main thread through the PostFn it was given. A build without threads (the browser's)
// runs each job from the queue at the start of a later frame instead, one job at a time.
#include "platform/core/CallbackQueue.h"
#include "platform/storage/Png.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fx {

class PictureWorker {
  public:
    struct Result {
        bool ok = false;
        Image image;              // the decoded picture (empty unless ok)
        std::vector<uint8_t> png; // the picture encoded again, when asked for (empty otherwise)
        std::string error;        // why it was refused, when not ok
    };
    using Done = std::function<void(Result)>;

    /// `post` delivers the results (called from the worker thread, so it must be thread-safe).
    explicit PictureWorker(PostFn post);
    /// Stops the worker; results not yet delivered are dropped.
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    /// Decodes PNG bytes within `limit`; with `reencode` the result also holds the picture as fresh
    /// PNG bytes (what goes into a cache: never the bytes as downloaded). `done` runs later on the
    /// main thread.
    void Decode(std::vector<uint8_t> bytes, PictureLimit limit, bool reencode, Done done);
    /// Reads the file on the worker thread (refusing one larger than `maxFileBytes`), then decodes
    /// it as Decode does, without re-encoding.
    void DecodeFile(std::string path, PictureLimit limit, Done done, size_t maxFileBytes = 16u << 20);
    /// True when no job is queued or running (tests wait for it before draining results).
    bool idle() const;
    /// Ends the worker thread; later jobs are dropped and their callbacks never run. Called by the
    /// owner before the scene that receives the results goes away.
    void Stop();

  private:
    struct Job {
        std::vector<uint8_t> bytes;
        std::string path; // read from here when not empty
        size_t maxFileBytes = 0;
        PictureLimit limit;
        bool reencode = false;
        Done done;
    };
    void Work();
    void Queue(Job job);
    static Result Run(Job& job);
    // Without a thread: runs the oldest queued job (posted once per job).
    void RunOne();

    PostFn post_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    int running_ = 0;
    bool stopping_ = false;
    std::thread thread_;
    // Without a thread: the posted jobs hold this weakly, so that none runs after the worker is gone.
    std::shared_ptr<PictureWorker*> self_;
};

} // namespace fx
