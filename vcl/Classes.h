#pragma once
#include <vector>
#include "SysUtils.h"

class EStringListError : public Exception {
public:
    using Exception::Exception;
};
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

enum TComponentStateFlag { csDesigning = 1 };

// Owns the components created with it as owner and frees them when it goes.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    unsigned ComponentState = 0;

private:
    void insert(TComponent* child);
    void remove(TComponent* child);
    TComponent* owner_;
    std::vector<TComponent*> owned_;
};

// Ordered strings with the class library's index checking.
class TStringList : public TObject {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EStringListError "List index out of bounds (<i>)".
    const String& Strings(int index) const;
    String& Strings(int index);
    const String& operator[](int index) const { return Strings(index); }
    int Add(const String& s);
    void Clear() { items_.clear(); }
    void Assign(const TStringList& other) { items_ = other.items_; }
    // Line breaks: CR, LF or CR LF; a NUL ends the text; a final break adds
    // no empty line. Raises EFOpenError when the file cannot be opened.
    void LoadFromFile(const String& path);
    void SetText(const String& text);

private:
    std::vector<String> items_;
};
using TStrings = TStringList;
