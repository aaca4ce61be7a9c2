// output_file.h - a named output that is either written whole or left as it was, for the tools.
//
// A regular file (or a name not yet taken) is written to a fresh temporary file in its folder and
// put in place under the name only once every byte is on disk. Where the file system allows, the
// temporary file has no name at all (O_TMPFILE) until it is linked in, so that nothing is left
// behind however the program ends, SIGKILL included; a name not taken gets it directly, and a file
// being replaced through a unique name renamed over it at once. Elsewhere the temporary file is
// made by mkstemp, so nothing planted there is followed, and a failure, an early end or a signal
// whose default is to end the program removes it. A replaced file's owner and permissions are
// kept where the program may set them. A name that is a symbolic link is written through to the
// file the link leads to, as opening it would. What a non-regular name (a FIFO, a device) gets
// depends on the tool: a capture writes into it directly, a build tool refuses it.
#ifndef TOOLS_OUTPUT_FILE_H
#define TOOLS_OUTPUT_FILE_H

#include <cstdio>
#include <functional>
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
    // names the path (or its folder, when that is what cannot be written). A FIFO that nobody
    // reads yet is waited for, after `waiting` is handed a line saying so.
    bool open(const std::string &path, NonRegular non_regular, std::string &error,
              const std::function<void(const std::string &)> &waiting = nullptr);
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
    bool put_in_place(int fd, std::string &error);

    std::FILE *stream_ = nullptr;
    std::string name_;
    std::string target_;     // what the temporary file becomes; empty when written directly
    std::string temporary_;  // the named temporary file, or empty
    bool unnamed_ = false;   // the temporary file has no name yet (O_TMPFILE)
    int slot_ = -1;          // where a signal handler finds the temporary file's name
};

// The file `path` leads to: the last link of a chain of symbolic links followed, even when it
// leads to a name not taken yet. On failure returns false and sets `error` to one line.
bool final_target(const std::string &path, std::string &target, std::string &error);

}  // namespace tools

#endif
