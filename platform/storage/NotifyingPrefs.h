#pragma once
// A prefs store that tells after each committed write: it forwards every call to the store it
// wraps and, at the end of each frame that set something, runs `written` once the frame's writes
// are in the file (the page copies the store's file to IndexedDB there, so a reload or a closed
// tab loses nothing that was set).
#include "platform/storage/PrefsStore.h"

#include <functional>
#include <memory>

namespace fx {

class NotifyingPrefs : public PrefsStore {
  public:
    NotifyingPrefs(std::unique_ptr<PrefsStore> inner, std::function<void()> written)
        : inner_(std::move(inner)), written_(std::move(written)) {}

    Kind KindOf(const std::string& key) const override { return inner_->KindOf(key); }
    std::vector<std::string> Keys() const override { return inner_->Keys(); }
    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    std::string saveProblem() const override { return inner_->saveProblem(); }
    void BeginBatch() override {
        ++batchDepth_;
        inner_->BeginBatch();
    }
    void EndBatch() override {
        if (batchDepth_ > 0) --batchDepth_;
        inner_->EndBatch();
    }
    /// Commits the frame's writes and, when there were any, runs `written` after them. The page's
    /// store has no writer thread (the browser build has no threads): its frame commits in place,
    /// so the wait for the file is no wait there.
    void EndFrame() override;
    void Flush() override;

  protected:
    Value Read(const std::string& key) const override;

  private:
    std::unique_ptr<PrefsStore> inner_;
    std::function<void()> written_;
    bool dirty_ = false; // something was set since `written` last ran
    int batchDepth_ = 0; // a frame does not end inside a batch (it is never split)
};

} // namespace fx
