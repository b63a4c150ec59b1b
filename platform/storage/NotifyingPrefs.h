#pragma once
// A prefs store that tells after each committed write: it forwards every call to the store it
// wraps and then runs `written` (the page copies the store's file to IndexedDB there, so a reload
// or a closed tab loses nothing that was set).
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
    /// Inside a batch the writes are committed at its end: `written` runs once, then.
    void BeginBatch() override;
    void EndBatch() override;

  protected:
    Value Read(const std::string& key) const override;

  private:
    std::unique_ptr<PrefsStore> inner_;
    std::function<void()> written_;
    int batchDepth_ = 0;
    bool writtenInBatch_ = false;
    /// Runs `written` now, or at the end of the open batch.
    void Written();
};

} // namespace fx
