#include "vcl/Classes.h"
#include <algorithm>
#include "base/Handles.h"

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->insert(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_) owner_->remove(this);
}

void TComponent::DestroyComponents() {
    while (!owned_.empty()) {
        TComponent* child = owned_.back();
        child->BeforeDestruction();
        // Unlinking first lets ComponentRemoved see a child that is still whole. With owner_ then
        // null, the child's destructor does not call remove again.
        remove(child);
        child->owner_ = nullptr;
        delete child;
    }
}

void TComponent::insert(TComponent* child) {
    owned_.push_back(child);
}

void TComponent::remove(TComponent* child) {
    auto it = std::find(owned_.begin(), owned_.end(), child);
    if (it == owned_.end()) return;
    owned_.erase(it);
    ComponentRemoved(child);
}

void TStringList::checkIndex(int index) const {
    if (index < 0 || index >= Count()) throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

const String& TStringList::Strings(int index) const {
    checkIndex(index);
    return items_[index];
}

String& TStringList::Strings(int index) {
    checkIndex(index);
    return items_[index];
}

int TStringList::Add(const String& s) {
    items_.push_back(s);
    changed();
    return Count() - 1;
}

void TStringList::Clear() {
    items_.clear();
    changed();
}

void TStringList::Assign(const TStringList& other) {
    items_ = other.items_;
    changed();
}

void TStringList::SetText(const String& text) {
    items_.clear();
    size_t end = text.find('\0');
    if (end == String::npos) end = text.size();
    size_t p = 0;
    while (p < end) {
        // A break directly after a break gives an empty item: "a\r\n\nb" yields "a" at 0, then ""
        // at 3, then "b" at 4.
        size_t stop = text.find_first_of("\r\n", p);
        if (stop == String::npos || stop > end) stop = end;
        items_.push_back(text.substr(p, stop - p));
        p = stop;
        if (p < end && text[p] == '\r') ++p;
        if (p < end && text[p] == '\n') ++p;
    }
    changed();
}

String ReadWholeFile(const String& path, unsigned long share) {
    KernelHandle file = OpenFileForReading(path, share);
    if (!file) throw EFOpenError("Cannot open file \"" + path + "\"");
    String bytes;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) throw EReadError("Stream read error");
        // A successful read of zero bytes marks the end; a short read is just appended.
        if (got == 0) return bytes;
        bytes.append(buffer, got);
    }
}

void TStringList::LoadFromFile(const String& path) {
    SetText(ReadWholeFile(path, FILE_SHARE_READ | FILE_SHARE_WRITE));
}
