#pragma once
// A preferences store held in memory: the simulator's default and the tests' store.
#include "platform/storage/PrefsStore.h"

#include <map>

namespace fx {

class MemoryPrefs : public PrefsStore {
  public:
    Kind KindOf(const std::string& key) const override;
    std::vector<std::string> Keys() const override;
    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    std::string saveProblem() const override { return saveProblem_; }
    /// Marks this store as the stand-in for a saved file that could not be used (see saveProblem).
    void SetSaveProblem(std::string why) { saveProblem_ = std::move(why); }

  protected:
    Value Read(const std::string& key) const override;

  private:
    std::map<std::string, Value> values_;
    std::string saveProblem_;
};

} // namespace fx
