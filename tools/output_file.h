// output_file.h - a named output that is either written whole or left as it was, for the tools.
//
// A regular file (or a name not yet taken) is written to a fresh temporary file beside it, made
// with mkstemp so nothing planted there is followed, and renamed over the name only once every
// byte is on disk; a failure, an early end or a signal that ends the program (interrupt,
// termination, hang-up, broken pipe, file too large) removes the temporary file. A name that is a symbolic
// link is written through to the file the link leads to, as opening it would. What a non-regular
// name (a FIFO, a device) gets depends on the tool: a capture writes into it directly, a build
// tool refuses it.
#ifndef TOOLS_OUTPUT_FILE_H
#define TOOLS_OUTPUT_FILE_H

#include <cstdio>
#include <string>

namespace tools {

class OutputFile {
public:
    enum NonRegular { REFUSE, WRITE_DIRECTLY };

    OutputFile() = default;
    ~OutputFile() { discard(); }
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Gets `path` ready for writing; on failure returns false and sets `error` to one line that
    // names the path.
    bool open(const std::string &path, NonRegular non_regular, std::string &error);
    // Writes to standard output instead of a named file.
    void open_standard_output();

    // Where the bytes go; null before open.
    std::FILE *stream() const { return stream_; }
    // The name the output was opened by, for messages.
    const std::string &name() const { return name_; }

    // Flushes everything to the output and, for a temporary file, renames it over the name. On
    // failure returns false, sets `error` to one line naming the path and why, and leaves the name
    // as it was.
    bool commit(std::string &error);
    // Gives the output up: a temporary file is removed, a direct output closed as it is.
    void discard();

private:
    std::FILE *stream_ = nullptr;
    std::string name_;
    std::string target_;     // what the temporary file becomes; empty when written directly
    std::string temporary_;  // the temporary file, or empty
    int slot_ = -1;          // where a signal handler finds the temporary file's name
};

}  // namespace tools

#endif
