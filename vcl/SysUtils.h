#pragma once
#include <stdexcept>
#include "System.h"

// Base class of every class-library exception; Message is what the standard
// exception box shows.
class Exception : public std::exception {
public:
    explicit Exception(String message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    String Message;
};

// A file that FindFirstFileA finds and that is not a directory.
bool FileExists(const String& path);
// A path whose attributes can be read and include the directory attribute.
bool DirectoryExists(const String& path);
String IntToStr(long long value);
