#include "platform/services/Haptics.h"

#include "platform/core/Log.h"

namespace fx {

const char* HapticKindName(HapticKind kind) {
    switch (kind) {
    case HapticKind::Selection:
        return "Selection";
    case HapticKind::Success:
        return "Success";
    case HapticKind::Warning:
        return "Warning";
    case HapticKind::Failure:
        return "Failure";
    case HapticKind::LightImpact:
        return "LightImpact";
    case HapticKind::MediumImpact:
        return "MediumImpact";
    case HapticKind::HeavyImpact:
        return "HeavyImpact";
    case HapticKind::RigidImpact:
        return "RigidImpact";
    case HapticKind::SoftImpact:
        return "SoftImpact";
    }
    return "Unknown";
}

void LocalHaptics::Play(HapticKind kind) {
    const char* name = HapticKindName(kind);
    // The line and the key are built in kept buffers: a haptic plays in the middle of a run.
    line_.assign("haptic: ").append(name);
    Log(line_);
    ++counts_[name];
    line_.assign("Haptics.").append(name);
    Count(counters_, line_);
}

} // namespace fx
