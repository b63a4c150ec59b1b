/*
 * Passes each write straight to the wrapped store and only remembers that one happened, so that a
 * frame or flush after many sets reports them with a single call of the callback.
 */
#include "platform/storage/NotifyingPrefs.h"

namespace fx {

void NotifyingPrefs::SetInt(const std::string& key, int value) {
    inner_->SetInt(key, value);
    dirty_ = true;
}

void NotifyingPrefs::SetFloat(const std::string& key, float value) {
    inner_->SetFloat(key, value);
    dirty_ = true;
}

void NotifyingPrefs::SetString(const std::string& key, const std::string& value) {
    inner_->SetString(key, value);
    dirty_ = true;
}

void NotifyingPrefs::DeleteKey(const std::string& key) {
    inner_->DeleteKey(key);
    dirty_ = true;
}

void NotifyingPrefs::EndFrame() {
    inner_->EndFrame();
    // Inside a batch the flag stays set, so the first frame end or flush after the batch closes
    // reports its writes.
    if (!dirty_ || batchDepth_ > 0) return;
    inner_->Flush();
    dirty_ = false;
    written_();
}

void NotifyingPrefs::Flush() {
    inner_->Flush();
    if (!dirty_ || batchDepth_ > 0) return;
    // Cleared before the callback runs, so a value set from within it counts towards the next
    // report.
    dirty_ = false;
    written_();
}

PrefsStore::Value NotifyingPrefs::Read(const std::string& key) const {
    // Through the inner store's typed getters: the kind is known first, so none of them logs.
    Value v;
    v.kind = inner_->KindOf(key);
    switch (v.kind) {
    case Kind::Int:
        v.i = inner_->GetInt(key);
        break;
    case Kind::Float:
        v.f = inner_->GetFloat(key);
        break;
    case Kind::String:
        v.s = inner_->GetString(key);
        break;
    case Kind::None:
        break;
    }
    return v;
}

} // namespace fx
