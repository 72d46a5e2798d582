#pragma once
#include <stdexcept>
#include "vcl/System.h"

// Base class of every class-library exception; Message is what the standard
// exception box shows.
class Exception : public std::exception {
public:
    explicit Exception(String message, int helpContext = 0) : Message(std::move(message)), HelpContext(helpContext) {}
    const char* what() const noexcept override { return Message.c_str(); }
    String Message;
    int HelpContext;
};

// The system refused a resource (timers, handles).
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// A path whose attributes can be read and do not include the directory
// attribute. A name with wildcards is never an existing file.
bool FileExists(const String& path);
// A path whose attributes can be read and include the directory attribute.
bool DirectoryExists(const String& path);
String IntToStr(long long value);
// The part after the last "\", "/" or ":".
String ExtractFileName(const String& path);
