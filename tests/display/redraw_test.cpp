// redraw_test.cpp - the redraw of changes against a whole redraw of each frame, over many frames.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/redraw.h"

using geometry::Rect;
using geometry::Size;

namespace {

const uint32_t GUARD = 0xDEADBEEFu;
const int MARGIN = 3;  // guard pixels around the area on every side

// A picture area inside a larger buffer whose margin must stay untouched.
struct Buffer {
    Size size;
    int pitch;
    std::vector<uint32_t> px;

    explicit Buffer(Size s)
        : size(s), pitch(s.w + 2 * MARGIN), px((size_t)pitch * (s.h + 2 * MARGIN), GUARD)
    {
    }
    redraw::Target target() { return redraw::Target{&px[(size_t)MARGIN * pitch + MARGIN], pitch}; }
    uint32_t at(int x, int y) const { return px[(size_t)(y + MARGIN) * pitch + x + MARGIN]; }
    uint32_t &at(int x, int y) { return px[(size_t)(y + MARGIN) * pitch + x + MARGIN]; }
};

std::array<uint32_t, 256> colours()
{
    std::array<uint32_t, 256> c;
    for (uint32_t i = 0; i < 256; i++)
        c[i] = 0xFF000000u | ((i + 1) * 2654435761u >> 8 & 0xFFFFFFu);
    return c;
}

// Frames that change as the intro's do (single pixels here and there, as stars move) and in
// harder ways: runs ending on the frame's edges, pixels in the corners, blocks of rows.
class Frames {
public:
    explicit Frames(unsigned seed) : rng_(seed), frame_(geometry::FRAME_W * geometry::FRAME_H)
    {
        for (uint8_t &p : frame_)
            p = (uint8_t)rng_();
    }
    const uint8_t *frame() const { return frame_.data(); }

    void next(int step)
    {
        switch (step % 6) {
        case 0:  // nothing changes
            break;
        case 1:  // stars: single pixels
            for (int i = 0; i < 200; i++)
                set(pick(geometry::FRAME_W), pick(geometry::FRAME_H));
            break;
        case 2:  // the four corners and the edges' middles
            for (int x : {0, geometry::FRAME_W / 2, geometry::FRAME_W - 1})
                for (int y : {0, geometry::FRAME_H / 2, geometry::FRAME_H - 1})
                    set(x, y);
            break;
        case 3:  // runs of every length, some reaching the right edge, with gaps inside
            for (int i = 0; i < 40; i++) {
                int y = pick(geometry::FRAME_H), len = 1 + pick(30);
                int x = i % 4 == 0 ? geometry::FRAME_W - len : pick(geometry::FRAME_W - len);
                for (int k = 0; k < len; k += 1 + pick(12))
                    set(x + k, y);
                set(x + len - 1, y);
            }
            break;
        case 4: {  // a block of rows, down to the bottom now and then
            int h = 1 + pick(8);
            int y = step % 4 == 0 ? geometry::FRAME_H - h : pick(geometry::FRAME_H - h);
            int w = 1 + pick(60), x = pick(geometry::FRAME_W - w);
            for (int j = y; j < y + h; j++)
                for (int i = x; i < x + w; i++)
                    set(i, j);
            break;
        }
        case 5: {  // a whole row and a whole column, the last ones now and then
            bool last = step % 4 == 1;
            int row = last ? geometry::FRAME_H - 1 : pick(geometry::FRAME_H);
            int column = last ? geometry::FRAME_W - 1 : pick(geometry::FRAME_W);
            for (int i = 0; i < geometry::FRAME_W; i++)
                set(i, row);
            for (int j = 0; j < geometry::FRAME_H; j++)
                set(column, j);
            break;
        }
        }
    }

private:
    int pick(int n) { return (int)(rng_() % (unsigned)n); }
    void set(int x, int y)
    {
        uint8_t &p = frame_[(size_t)y * geometry::FRAME_W + x];
        p = (uint8_t)(p + 1 + pick(255));  // always a different index
    }

    std::mt19937 rng_;
    std::vector<uint8_t> frame_;
};

void expect_margin_untouched(const Buffer &b, const char *what)
{
    for (int y = -MARGIN; y < b.size.h + MARGIN; y++)
        for (int x = -MARGIN; x < b.size.w + MARGIN; x++)
            if (x < 0 || y < 0 || x >= b.size.w || y >= b.size.h) {
                ASSERT_EQ(b.at(x, y), GUARD)
                    << what << " wrote outside the area at " << x << "," << y;
            }
}

}  // namespace

// Frame after frame the picture redrawn where the frame changed, and what of it was sent to the
// display, equal a whole redraw of the same frame: a run redrawn or sent short by a row or a
// column (where a blended pixel samples the changed one too) shows up as a stale pixel.
TEST(Redraw, ChangesRedrawnAndSentEqualAWholeRedrawAtEverySize)
{
    const Size sizes[] = {
        {320, 200}, {320, 240},  {960, 720}, {933, 700}, {700, 525},
        {641, 481}, {1279, 959}, {333, 250}, {1, 1},     {160, 120},
    };
    const std::array<uint32_t, 256> colour = colours();
    for (Size size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        Frames frames((unsigned)(size.w * 7 + size.h));
        redraw::Picture incremental, whole;
        display::Shown shown;
        std::vector<display::Run> runs;
        incremental.resize(size);
        whole.resize(size);
        incremental.set_colours(colour);
        whole.set_colours(colour);
        Buffer drawn(size), sent(size), want(size);

        vga::Palette dac{};
        const vga::Display display{0x13, true, frames.frame(), &dac};
        ASSERT_EQ(shown.update(display, runs), display::Draw::Whole);
        incremental.draw_all(frames.frame(), drawn.target());
        sent.px = drawn.px;
        std::vector<Rect> rects;
        for (int step = 0; step < 60; step++) {
            frames.next(step);
            rects.clear();
            shown.update(display, runs);
            incremental.draw_runs(frames.frame(), runs, drawn.target(), rects);
            if (step % 6 == 0) {
                EXPECT_TRUE(rects.empty()) << "sent " << rects.size() << " rectangles unchanged";
            }
            for (const Rect &r : rects) {
                ASSERT_TRUE(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= size.w &&
                            r.y + r.h <= size.h)
                    << "rectangle " << r.x << "," << r.y << " " << r.w << "x" << r.h;
                for (int y = r.y; y < r.y + r.h; y++)
                    for (int x = r.x; x < r.x + r.w; x++)
                        sent.at(x, y) = drawn.at(x, y);
            }
            whole.draw_all(frames.frame(), want.target());
            int stale_drawn = 0, stale_sent = 0, fx = -1, fy = -1;
            for (int y = 0; y < size.h; y++)
                for (int x = 0; x < size.w; x++) {
                    bool bad_drawn = drawn.at(x, y) != want.at(x, y);
                    bool bad_sent = sent.at(x, y) != want.at(x, y);
                    stale_drawn += bad_drawn;
                    stale_sent += bad_sent;
                    if ((bad_drawn || bad_sent) && fx < 0)
                        fx = x, fy = y;
                }
            ASSERT_EQ(stale_drawn, 0)
                << "step " << step << ": first stale pixel " << fx << "," << fy;
            ASSERT_EQ(stale_sent, 0) << "step " << step << ": not sent, first " << fx << "," << fy;
        }
        expect_margin_untouched(drawn, "the redraw");
    }
}

TEST(Redraw, RectanglesMergeOnlyWhereTheBoxSendsNoMore)
{
    struct Case {
        const char *what;
        std::vector<Rect> before;  // the first is from an earlier call, never merged into
        Rect add;
        std::vector<Rect> after;
    } cases[] = {
        {"overlapping, as the rows one frame row reaches do",
         {{0, 0, 1, 1}, {10, 10, 4, 4}},
         {10, 12, 4, 4},
         {{0, 0, 1, 1}, {10, 10, 4, 6}}},
        {"just below, as wide",
         {{0, 0, 1, 1}, {10, 10, 4, 4}},
         {10, 14, 4, 3},
         {{0, 0, 1, 1}, {10, 10, 4, 7}}},
        {"side by side with a gap: the box would send more",
         {{0, 0, 1, 1}, {0, 0, 4, 4}},
         {6, 0, 4, 4},
         {{0, 0, 1, 1}, {0, 0, 4, 4}, {6, 0, 4, 4}}},
        {"overlapping corners: the box would send more",
         {{0, 0, 1, 1}, {0, 0, 4, 4}},
         {2, 2, 4, 4},
         {{0, 0, 1, 1}, {0, 0, 4, 4}, {2, 2, 4, 4}}},
        {"too far apart",
         {{0, 0, 1, 1}, {0, 0, 4, 4}},
         {100, 100, 4, 4},
         {{0, 0, 1, 1}, {0, 0, 4, 4}, {100, 100, 4, 4}}},
        {"only from `first` on", {{0, 0, 4, 4}}, {0, 4, 4, 4}, {{0, 0, 4, 4}, {0, 4, 4, 4}}},
    };
    for (const Case &c : cases) {
        std::vector<Rect> rects = c.before;
        redraw::add_merged(rects, 1, c.add);
        ASSERT_EQ(rects.size(), c.after.size()) << c.what;
        for (size_t i = 0; i < rects.size(); i++)
            EXPECT_TRUE(rects[i].x == c.after[i].x && rects[i].y == c.after[i].y &&
                        rects[i].w == c.after[i].w && rects[i].h == c.after[i].h)
                << c.what << ": rectangle " << i << " is " << rects[i].x << "," << rects[i].y << " "
                << rects[i].w << "x" << rects[i].h;
    }
}
