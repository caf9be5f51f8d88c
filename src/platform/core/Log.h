#pragma once
// Log facade: one line per message to stderr and to the log file (when one is open).
#include <string>
#include <string_view>

namespace fd::log {

enum class Level { Debug, Info, Warning, Error };

/// Opens (appends to) the log file; creates its folder. False when it cannot be opened.
bool OpenFile(const std::string& path);
void CloseFile();
/// Messages below this level are dropped (Info by default).
void SetLevel(Level level);
/// Lets tests silence stderr; the file still receives everything.
void SetStderr(bool on);

void Write(Level level, std::string_view message);
inline void Debug(std::string_view m) { Write(Level::Debug, m); }
inline void Info(std::string_view m) { Write(Level::Info, m); }
inline void Warning(std::string_view m) { Write(Level::Warning, m); }
inline void Error(std::string_view m) { Write(Level::Error, m); }
/// Logs a warning the first time key is seen, and never again in this process.
void WarnOnce(std::string_view key, std::string_view message);

/// Messages written so far at Warning or above (tests read this).
int WarningCount();

}  // namespace fd::log
