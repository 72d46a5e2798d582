#pragma once
#include <vector>
#include "vcl/SysUtils.h"

class EStringListError : public Exception {
public:
    using Exception::Exception;
};
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

class EReadError : public Exception {
public:
    using Exception::Exception;
};

// The whole file; `share` is what others may do to it meanwhile. Raises
// EFOpenError or EReadError.
String ReadWholeFile(const String& path, unsigned long share);

enum TComponentStateFlag { csDesigning = 1 };

// Owns the components created with it as owner and frees them when it goes,
// the last created first.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(owned_.size()); }
    TComponent* Components(int index) const { return owned_.at(index); }
    unsigned ComponentState = 0;

protected:
    // Runs while the object is still whole, right before its owner deletes
    // it (forms raise OnDestroy here).
    virtual void BeforeDestruction() {}
    // Told when an owned component goes.
    virtual void ComponentRemoved(TComponent*) {}
    // Frees every owned component now; forms call it before their window goes,
    // so child controls never outlive the parent window.
    void DestroyComponents();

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
    void Clear();
    void Assign(const TStringList& other);
    // Line breaks: CR, LF or CR LF; a NUL ends the text; a final break adds
    // no empty line. Raises EFOpenError when the file cannot be opened.
    void LoadFromFile(const String& path);
    void SetText(const String& text);
    // Raised after every change through the methods above (a list box shows
    // its items this way).
    TNotifyEvent OnChange;

private:
    void checkIndex(int index) const;
    void changed() {
        if (OnChange) OnChange(this);
    }
    std::vector<String> items_;
};
using TStrings = TStringList;
