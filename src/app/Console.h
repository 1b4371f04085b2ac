#pragma once
// What the program shows and what it logs. The transcript goes to standard output, flushed
// line by line (also into a pipe). Log lines — the program's own and whatever the libraries
// it uses write to standard error — go to a log file once it is open; with `verbose` they
// are mirrored on the console's standard error as well.

#include "platform/foundation/LogFile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

class Console {
public:
    Console() = default;
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Sends standard error to `file` (appended to, made 0600, never through a link: see
    // platform::LogFile, which also rotates it at its bound). False with the reason when the
    // file cannot be opened; standard error is unchanged then.
    bool openLog(const std::filesystem::path& file, bool verbose, std::string& error);
    // Gives standard error back to the console and closes the log file. Idempotent.
    void closeLog();

    // One line of the transcript on standard output (and in the transcript file, when one is
    // kept). While steps are limited, a step's lines past its first `perStep` go to the file only.
    static void say(std::string_view line);
    // Keeps every line said from now on in `file` too (an empty path stops it). False with the
    // reason when the file cannot be made.
    static bool keepTranscript(const std::filesystem::path& file, std::string& error);
    // A step's lines shown on standard output: at most `perStep` (0: no limit).
    static void limitStepLines(int perStep);
    // A new step begins: its lines are counted afresh.
    static void beginStep();
    // One line on the console's standard error, even while the log is open.
    void warn(std::string_view line) const;

private:
    void mirror(int from, int stop);

    int m_console = -1;  // the console's standard error while the log is open
    platform::LogFile m_log;
    int m_stopMirror = -1;  // closed to stop the mirror
    std::thread m_mirror;   // verbose: copies what reaches standard error to log and console
};
