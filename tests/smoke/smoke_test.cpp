/*
 * Proves that a GoogleTest program starts and can call Windows.
 */
#include <gtest/gtest.h>
#include <windows.h>
TEST(Smoke, Runs) { char b[260]; EXPECT_GT(GetWindowsDirectoryA(b, 260), 0u); }
