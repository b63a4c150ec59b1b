/*
 * Passes each write to the wrapped store first and then reports it through Written, which calls
 * back at once or, inside a batch, leaves a mark for EndBatch.
 */
#include "platform/storage/NotifyingPrefs.h"

namespace fx {

void NotifyingPrefs::SetInt(const std::string& key, int value) {
    inner_->SetInt(key, value);
    Written();
}

void NotifyingPrefs::SetFloat(const std::string& key, float value) {
    inner_->SetFloat(key, value);
    Written();
}

void NotifyingPrefs::SetString(const std::string& key, const std::string& value) {
    inner_->SetString(key, value);
    Written();
}

void NotifyingPrefs::DeleteKey(const std::string& key) {
    inner_->DeleteKey(key);
    Written();
}

void NotifyingPrefs::BeginBatch() {
    ++batchDepth_;
    inner_->BeginBatch();
}

void NotifyingPrefs::EndBatch() {
    // The inner store ends its batch first, so the callback finds the writes committed.
    inner_->EndBatch();
    // Only the outermost end reports, and only if something was written. An EndBatch without a
    // begin leaves the depth at 0.
    if (batchDepth_ > 0 && --batchDepth_ == 0 && writtenInBatch_) {
        // Cleared before the call, so a batch opened by the callback starts unmarked.
        writtenInBatch_ = false;
        written_();
    }
}

void NotifyingPrefs::Written() {
    if (batchDepth_ > 0)
        writtenInBatch_ = true;
    else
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
