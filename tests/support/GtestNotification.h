#pragma once
// GoogleTest's start signal for its threads, on a Win32 event: the -win32
// thread model the programs are built with has no std::mutex or
// std::condition_variable, which GoogleTest's own version uses. Forced into
// every test source ahead of GoogleTest (tests/CMakeLists.txt).
#include <windows.h>

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace internal
}  // namespace testing
