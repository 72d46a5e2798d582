// The standard library's own error throwers, for the shipped programs.
// Linked in, these take the place of the library's versions, which bring
// every standard exception class and with them a second, older string
// implementation: about 55 KiB in each program, for errors that, in these
// programs, mean a size no allocation can meet or a bug.
#include <exception>
#include <new>
#include <typeinfo>

namespace {

// What a broken precondition in the standard library throws here; handlers
// that catch std::exception show its text.
class StdLibraryError : public std::exception {
public:
    explicit StdLibraryError(const char* what) : what_(what) {}
    const char* what() const noexcept override { return what_; }

private:
    const char* what_;
};

}  // namespace

namespace std {

void __throw_bad_exception() {
    throw bad_exception();
}
void __throw_bad_cast() {
    throw bad_cast();
}
void __throw_bad_typeid() {
    throw bad_typeid();
}
// Sizes beyond what can be allocated are out of memory, as callers handle it.
void __throw_bad_alloc() {
    throw bad_alloc();
}
void __throw_bad_array_new_length() {
    throw bad_alloc();
}
void __throw_length_error(const char*) {
    throw bad_alloc();
}
void __throw_logic_error(const char* what) {
    throw StdLibraryError(what);
}
void __throw_domain_error(const char* what) {
    throw StdLibraryError(what);
}
void __throw_invalid_argument(const char* what) {
    throw StdLibraryError(what);
}
void __throw_out_of_range(const char* what) {
    throw StdLibraryError(what);
}
void __throw_out_of_range_fmt(const char* format, ...) {
    throw StdLibraryError(format);
}
void __throw_runtime_error(const char* what) {
    throw StdLibraryError(what);
}
void __throw_range_error(const char* what) {
    throw StdLibraryError(what);
}
void __throw_overflow_error(const char* what) {
    throw StdLibraryError(what);
}
void __throw_underflow_error(const char* what) {
    throw StdLibraryError(what);
}

}  // namespace std
