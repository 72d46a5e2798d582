#pragma once
// A lock for a few instructions' worth of shared state, on every thread
// model: the -win32 MinGW runtime (which keeps the library loadable on
// Windows 95 and NT 4.0) has no std::mutex, and this core stays free of
// windows.h. Waiters yield their time slice rather than spin hot.
#include <atomic>
#include <thread>

namespace unz {

class SpinLock {
public:
    void lock() {
        while (flag_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    void unlock() { flag_.clear(std::memory_order_release); }

private:
    std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

}  // namespace unz
