// textscreen.cpp - the PC's text screen as the page shows it once the program has ended.
#include "textscreen.h"

namespace textscreen {

namespace {

// A teletype over 25 rows of 80 columns.
class Screen {
public:
    Screen() : rows_((size_t)ROWS, std::string((size_t)COLS, ' ')) {}

    void write(unsigned char c)
    {
        switch (c) {
        case '\r':
            col_ = 0;
            return;
        case '\n':
            line_feed();
            return;
        case '\t':
            do
                put(' ');
            while (col_ % 8 != 0);
            return;
        case '\b':
            if (col_ > 0)
                col_--;
            return;
        case '\a':
            return;
        default:
            put(c >= 0x20 && c < 0x7F ? (char)c : '?');
        }
    }

    // Starts a fresh line, one blank line below whatever is on the screen.
    void skip_line()
    {
        if (col_ > 0)
            line_feed();
        if (row_ > 0 || col_ > 0)
            line_feed();
    }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> out = rows_;
        for (std::string &r : out)
            r.erase(r.find_last_not_of(' ') + 1);
        return out;
    }

private:
    void put(char c)
    {
        if (col_ == COLS) {
            col_ = 0;
            line_feed();
        }
        rows_[(size_t)row_][(size_t)col_++] = c;
    }

    void line_feed()
    {
        if (row_ + 1 < ROWS) {
            row_++;
        } else {
            rows_.erase(rows_.begin());
            rows_.push_back(std::string((size_t)COLS, ' '));
        }
        col_ = 0;
    }

    std::vector<std::string> rows_;
    int row_ = 0, col_ = 0;
};

}  // namespace

std::vector<std::string> wrap(const std::string &line)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (line.size() - at > (size_t)COLS) {
        // The last space that leaves at most COLS before it; a word longer than a row is cut.
        size_t space = line.rfind(' ', at + COLS);
        size_t end = space != std::string::npos && space > at ? space : at + COLS;
        std::string row = line.substr(at, end - at);
        row.erase(row.find_last_not_of(' ') + 1);
        out.push_back(row);
        at = end;
        while (at < line.size() && line[at] == ' ')
            at++;
    }
    out.push_back(line.substr(at));
    return out;
}

std::vector<std::string> compose(const std::string &output, const std::vector<std::string> &footer)
{
    Screen s;
    for (char c : output)
        s.write((unsigned char)c);
    s.skip_line();
    bool first = true;
    for (const std::string &line : footer) {
        for (const std::string &row : wrap(line)) {
            if (!first)
                s.write('\n');
            first = false;
            for (char c : row)
                s.write((unsigned char)c);
        }
    }
    return s.rows();
}

}  // namespace textscreen
