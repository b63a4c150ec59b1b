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
    const std::string name = HapticKindName(kind);
    Log("haptic: " + name);
    ++counts_[name];
    Count(counters_, "Haptics." + name);
}

} // namespace fx
