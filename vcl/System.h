#pragma once
// Base types of our small class library over Win32.
#include <functional>
#include <string>

// 8-bit ANSI text, counted, with value semantics.
using String = std::string;

class TObject {
public:
    virtual ~TObject() = default;
};

// An event is a method pointer bound to its object; an empty function is an
// unassigned event, and raisers test it first.
using TNotifyEvent = std::function<void(TObject* Sender)>;
