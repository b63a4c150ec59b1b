#pragma once
// Haptic feedback: the preset kinds the game plays. On a desktop there is no vibration motor, so
// LocalHaptics writes a log line per play and counts them.
#include "platform/core/CallbackQueue.h"

#include <map>
#include <string>

namespace fx {

enum class HapticKind {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact
};

/// "Selection", "HeavyImpact", ...: the kind's name as written above.
const char* HapticKindName(HapticKind kind);

class Haptics {
  public:
    virtual ~Haptics() = default;
    /// Plays one preset at once.
    virtual void Play(HapticKind kind) = 0;
};

class LocalHaptics : public Haptics {
  public:
    /// `counters` (optional, not owned) gets "Haptics.<Kind>" for every play.
    explicit LocalHaptics(CounterMap* counters = nullptr) : counters_(counters) { line_.reserve(32); }
    /// Logs "haptic: <Kind>" and counts it.
    void Play(HapticKind kind) override;
    /// Plays so far by kind name.
    const std::map<std::string, int>& counts() const { return counts_; }

  private:
    CounterMap* counters_;
    std::map<std::string, int> counts_;
    std::string line_;
};

} // namespace fx
