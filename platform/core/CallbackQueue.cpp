#include "platform/core/CallbackQueue.h"

namespace fx {

void CallbackQueue::Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(fn));
}

size_t CallbackQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queue_);
    }
    // Run outside the lock: a callback may post again (or a worker thread may).
    for (auto& fn : batch)
        fn();
    return batch.size();
}

size_t CallbackQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

} // namespace fx
