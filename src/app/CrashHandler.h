#pragma once
// On a fatal signal: the run so far goes to a replay file and the log's tail to a file of its
// own, both next to the log, and stderr says where. Nothing leaves the machine. Then the
// process dies of the signal as it would have.
#include <string>

namespace fd::app {

/// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT; logPath is the log.
void InstallCrashHandler(const std::string& logPath);
/// The test-only fault switch: with FIVEDAYS_TEST_FAULT=catch in the environment, the first
/// frame that ends with the Wife's catch raises SIGSEGV. Call after each frame.
void CheckTestFault();

}  // namespace fd::app
