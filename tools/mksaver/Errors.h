// Failures of the packaging tool and the exit status each one gives.
#pragma once

#include <stdexcept>
#include <string>

namespace mksaver {

enum ExitCode {
    kExitOk = 0,
    kExitUsage = 1,   // the command line itself is wrong
    kExitInput = 2,   // an input file or name is missing or not acceptable
    kExitOutput = 3,  // the distribution could not be written
};

struct Failure : std::runtime_error {
    Failure(ExitCode c, const std::string& text) : std::runtime_error(text), code(c) {}
    ExitCode code;
};

struct UsageError : Failure {
    explicit UsageError(const std::string& t) : Failure(kExitUsage, t) {}
};
struct InputError : Failure {
    explicit InputError(const std::string& t) : Failure(kExitInput, t) {}
};
struct OutputError : Failure {
    explicit OutputError(const std::string& t) : Failure(kExitOutput, t) {}
};

}  // namespace mksaver
