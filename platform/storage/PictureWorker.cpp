/*
 * Turns queued picture jobs into results, oldest first. With threads, Work takes jobs in a loop on
 * its own thread and hands each result to the PostFn; without them, Queue posts one RunOne per
 * job, which decodes and calls back in place. Both go through Run, which touches no member, so
 * decoding holds no lock. The mutex guards the queue, the running count and the stop flag.
 */
#include "platform/storage/PictureWorker.h"

#include "platform/core/Threads.h"

#include <filesystem>
#include <system_error>

namespace fx {

PictureWorker::PictureWorker(PostFn post) : post_(std::move(post)) {
    if (kHaveThreads)
        thread_ = std::thread([this] { Work(); });
    else
        self_ = std::make_shared<PictureWorker*>(this);
}

PictureWorker::~PictureWorker() {
    Stop();
}

void PictureWorker::Stop() {
    {
        // Setting the flag under the mutex keeps the worker from missing the wake-up between
        // testing its wait condition and going to sleep. A job already being decoded still runs to
        // its end before the join returns, but its result is dropped.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    self_.reset();
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PictureWorker::Decode(std::vector<uint8_t> bytes, PictureLimit limit, bool reencode, Done done) {
    Job job;
    job.bytes = std::move(bytes);
    job.limit = limit;
    job.reencode = reencode;
    job.done = std::move(done);
    Queue(std::move(job));
}

void PictureWorker::DecodeFile(std::string path, PictureLimit limit, Done done, size_t maxFileBytes) {
    Job job;
    job.path = std::move(path);
    job.maxFileBytes = maxFileBytes;
    job.limit = limit;
    job.done = std::move(done);
    Queue(std::move(job));
}

void PictureWorker::Queue(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
    }
    if (kHaveThreads) {
        wake_.notify_one();
        return;
    }
    post_([weak = std::weak_ptr<PictureWorker*>(self_)] {
        if (auto self = weak.lock()) (*self)->RunOne();
    });
}

void PictureWorker::RunOne() {
    Job job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
    }
    job.done(Run(job));
}

bool PictureWorker::idle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.empty() && running_ == 0;
}

PictureWorker::Result PictureWorker::Run(Job& job) {
    Result r;
    if (!job.path.empty()) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(job.path, ec);
        if (ec) {
            r.error = "cannot read " + job.path;
            return r;
        }
        // Checked before reading, so that an oversized file is not loaded: with the default limit,
        // 16777216 bytes pass and 16777217 are refused.
        if (size > job.maxFileBytes) {
            r.error = job.path + " is " + std::to_string(size) + " bytes, above the limit of " +
                      std::to_string(job.maxFileBytes);
            return r;
        }
        if (!ReadFileBytes(job.path, job.bytes)) {
            r.error = "cannot read " + job.path;
            return r;
        }
    }
    if (!DecodePng(job.bytes, r.image, job.limit, &r.error)) return r;
    if (job.reencode) {
        r.png = EncodePng(r.image);
        if (r.png.empty()) {
            // The decoding succeeded, but a failed result must carry no picture.
            r.image = Image{};
            r.error = "cannot encode the picture";
            return r;
        }
    }
    r.ok = true;
    return r;
}

void PictureWorker::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Counted under the same lock that takes the job off the queue, so idle() cannot
            // report true between the two. The count drops again only after the result is posted.
            ++running_;
        }
        Result result = Run(job);
        std::lock_guard<std::mutex> lock(mutex_);
        // Posting under the lock: Stop() cannot return (and the receiver go away) in between.
        if (!stopping_)
            post_([done = std::move(job.done), result = std::move(result)]() mutable {
                done(std::move(result));
            });
        --running_;
    }
}

} // namespace fx
