// drawart.cpp - draws the title artwork (the VALDORIN nameplate and the grey panel) and the
// program's icon as PNG files.
//
// Usage: drawart OUTDIR           writes OUTDIR/logo.png and OUTDIR/panel.png
//        drawart --icons OUTDIR   writes the program's icon: OUTDIR/valdorin-N.png, N from 16 to
//                                 256, OUTDIR/valdorin.ico and the window's OUTDIR/valdorin-48.rgba
//
// Shapes are signed distance fields in "screen units": x in pixels, y in pixels times 1.2,
// because mode 13h pixels are that much taller than wide; circles then stay round on the monitor.
// Every pixel is sampled 4 x 4 times and lit from the upper left.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../display/vga.h"
#include "../../os/streams.h"
#include "../output_file.h"
#include "../png/indexed_png.h"

namespace {

const double ASPECT = 1.2;
const int SUB = 4;  // samples per pixel along each axis

// ---- Palette ------------------------------------------------------------------------------------

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
typedef std::array<Rgb, 256> Palette;

// Index plan: 1..52 walnut (1 is the letters' outline), 53..127 bronze, 128..144 grey ramp.
const int WOOD_FIRST = 1, WOOD_LAST = 52, BRONZE_FIRST = 53, BRONZE_LAST = 127;
const int OUTLINE = 1;
const int GREY_FIRST = 128;
const int GREY_LEVELS[17] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 35, 39, 43, 47, 51, 55, 59, 63};

// CIE lightness of a 6-bit colour as the monitor shows it; ramps are spaced evenly in it.
double lightness(const Rgb &c)
{
    auto lin = [](int level) {
        double v = vga::widen((uint8_t)level) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    double y = 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
    return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : y * 24389.0 / 27;
}

// The lattice path from `from` to `to` that raises one level at a time while tracking a curve
// whose green and blue lag red (exponents > 1): darks richer, lights paler, like real metal.
// Single steps guarantee neighbours differ; red >= green >= blue holds at every point.
std::vector<Rgb> lattice_path(Rgb from, Rgb to, double green_lag, double blue_lag)
{
    auto curve = [&](double u) {
        return std::array<double, 3>{from.r + (to.r - from.r) * u,
                                     from.g + (to.g - from.g) * std::pow(u, green_lag),
                                     from.b + (to.b - from.b) * std::pow(u, blue_lag)};
    };
    int steps = (to.r - from.r) + (to.g - from.g) + (to.b - from.b);
    std::vector<Rgb> path{from};
    Rgb p = from;
    for (int j = 1; j <= steps; j++) {
        double lo = 0, hi = 1;  // the curve point whose level sum is j steps on
        for (int k = 0; k < 50; k++) {
            double mid = (lo + hi) / 2;
            std::array<double, 3> c = curve(mid);
            (c[0] + c[1] + c[2] - from.r - from.g - from.b < j ? lo : hi) = mid;
        }
        std::array<double, 3> c = curve(hi);
        int *ch[3] = {&p.r, &p.g, &p.b};
        const int lim[3] = {to.r, to.g, to.b};
        int best = -1;
        double best_lag = -1e9;
        for (int k = 0; k < 3; k++) {
            Rgb q = p;
            int *qc[3] = {&q.r, &q.g, &q.b};
            ++*qc[k];
            bool ok = *qc[k] <= lim[k] && q.r >= q.g && q.g >= q.b;
            if (ok && c[k] - *ch[k] > best_lag) {
                best_lag = c[k] - *ch[k];
                best = k;
            }
        }
        ++*ch[best];
        path.push_back(p);
    }
    return path;
}

// Picks `n` colours of `path`, in order, spaced as evenly in lightness as the path allows,
// passing over any colour in `taken` so the whole palette stays free of repeats.
std::vector<Rgb> even_ramp(const std::vector<Rgb> &path, int n, const std::vector<Rgb> &taken)
{
    std::vector<Rgb> cand;
    for (const Rgb &c : path)
        if (std::find(taken.begin(), taken.end(), c) == taken.end())
            cand.push_back(c);
    int m = (int)cand.size();
    if (m < n)
        return {};
    double l0 = lightness(cand.front()), l1 = lightness(cand.back());
    std::vector<Rgb> out;
    int prev = -1;
    for (int i = 0; i < n; i++) {
        double target = l0 + (l1 - l0) * i / (n - 1);
        int lo = prev + 1, hi = m - (n - i);
        int best = lo;
        for (int k = lo; k <= hi; k++)
            if (std::fabs(lightness(cand[k]) - target) < std::fabs(lightness(cand[best]) - target))
                best = k;
        out.push_back(cand[best]);
        prev = best;
    }
    return out;
}

Palette make_palette()
{
    Palette pal{};
    std::vector<Rgb> wood = even_ramp(lattice_path({2, 1, 0}, {29, 17, 11}, 1.1, 1.2),
                                      WOOD_LAST - WOOD_FIRST + 1, {{0, 0, 0}});
    std::vector<Rgb> bronze = even_ramp(lattice_path({3, 2, 0}, {39, 31, 15}, 1.2, 1.5),
                                        BRONZE_LAST - BRONZE_FIRST + 1, wood);
    for (size_t i = 0; i < wood.size(); i++)
        pal[WOOD_FIRST + i] = wood[i];
    for (size_t i = 0; i < bronze.size(); i++)
        pal[BRONZE_FIRST + i] = bronze[i];
    for (int i = 0; i < 17; i++)
        pal[GREY_FIRST + i] = {GREY_LEVELS[i], GREY_LEVELS[i], GREY_LEVELS[i]};
    pal[252] = {22, 22, 22};
    pal[253] = {38, 38, 38};
    pal[254] = {52, 52, 52};
    pal[255] = {63, 0, 0};
    return pal;
}

// ---- Distance fields ----------------------------------------------------------------------------

struct V2 {
    double x, y;
};
V2 operator+(V2 a, V2 b)
{
    return {a.x + b.x, a.y + b.y};
}
V2 operator-(V2 a, V2 b)
{
    return {a.x - b.x, a.y - b.y};
}
V2 operator*(V2 a, double s)
{
    return {a.x * s, a.y * s};
}
double dot(V2 a, V2 b)
{
    return a.x * b.x + a.y * b.y;
}
double len(V2 a)
{
    return std::sqrt(dot(a, a));
}

// Box from `lo` to `hi` with its corners rounded: radii top-left, top-right, bottom-right,
// bottom-left (y grows downwards).
double sd_box(V2 p, V2 lo, V2 hi, double tl = 0, double tr = 0, double br = 0, double bl = 0)
{
    V2 c = (lo + hi) * 0.5, h = (hi - lo) * 0.5, q = p - c;
    double r = q.x < 0 ? (q.y < 0 ? tl : bl) : (q.y < 0 ? tr : br);
    V2 d{std::fabs(q.x) - h.x + r, std::fabs(q.y) - h.y + r};
    return std::min(std::max(d.x, d.y), 0.0) + len({std::max(d.x, 0.0), std::max(d.y, 0.0)}) - r;
}

// A straight stroke of width `w` from `a` to `b` with square ends.
double sd_stroke(V2 p, V2 a, V2 b, double w)
{
    double l = len(b - a);
    V2 d = (b - a) * (1 / l), q = p - (a + b) * 0.5;
    V2 r{std::fabs(d.x * q.x + d.y * q.y) - l / 2, std::fabs(-d.y * q.x + d.x * q.y) - w / 2};
    return std::min(std::max(r.x, r.y), 0.0) + len({std::max(r.x, 0.0), std::max(r.y, 0.0)});
}

// Exact distance to a closed polygon, negative inside.
double sd_polygon(V2 p, const std::vector<V2> &v)
{
    double d = dot(p - v[0], p - v[0]), s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, i++) {
        V2 e = v[j] - v[i], w = p - v[i];
        double t = std::clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
        V2 b = w - e * t;
        d = std::min(d, dot(b, b));
        // Winding: count the edges that cross the horizontal through `p` on one side.
        bool up = p.y >= v[i].y, below = p.y < v[j].y;
        bool left = (e.x * w.y) > (e.y * w.x);
        if ((up && below && left) || (!up && !below && !left))
            s = -s;
    }
    return s * std::sqrt(d);
}

// Union with a fillet of size `k`: serifs grow brackets where they meet their stems.
double smooth_union(double a, double b, double k)
{
    double h = std::max(k - std::fabs(a - b), 0.0) / k;
    return std::min(a, b) - h * h * k / 4;
}

double cut(double a, double b)
{
    return std::max(a, -b);
}

// ---- Lettering ----------------------------------------------------------------------------------

// Condensed capitals with slab serifs; thick strokes run down to the right, as a broad pen makes.
struct Face {
    double cap = 26.4;    // cap height
    double thick = 3.5;   // main strokes
    double thin = 1.8;    // hairlines
    double serif = 1.7;   // serif depth
    double reach = 1.5;   // how far serifs stand out from their stroke
    double fillet = 1.3;  // bracket size where serifs meet strokes
};

struct Glyph {
    char ch;
    double width;
};

// Distance to glyph `ch` (width `w`) with its top-left corner at the origin of `p`.
double sd_glyph(char ch, double w, const Face &f, V2 p)
{
    const double H = f.cap, T = f.thick, t = f.thin, S = f.serif, e = f.reach;
    auto band = [&](double d) { return std::max(d, std::fabs(p.y - H / 2) - H / 2); };
    auto top_serif = [&](double x0, double x1) { return sd_box(p, {x0, 0}, {x1, S}); };
    auto foot_serif = [&](double x0, double x1) { return sd_box(p, {x0, H - S}, {x1, H}); };
    auto serifed = [&](double body, double serifs) { return smooth_union(body, serifs, f.fillet); };
    switch (ch) {
    case 'V': {
        double xl = e + T / 2, xr = w - e - t / 2, xm = w / 2;
        double arms = std::min(sd_stroke(p, {xl, -1}, {xm + 0.3, H + 1}, T),
                               sd_stroke(p, {xr, -1}, {xm - 0.3, H + 1}, t));
        return serifed(band(arms), std::min(top_serif(xl - T / 2 - e, xl + T / 2 + e),
                                            top_serif(xr - t / 2 - e, xr + t / 2 + e)));
    }
    case 'A': {
        double xl = t / 2 + 0.5, xr = w - T / 2 - 0.5, xm = w / 2;
        double arms = std::min(sd_stroke(p, {xm + 0.2, -1}, {xl, H + 1}, t),
                               sd_stroke(p, {xm - 0.2, -1}, {xr, H + 1}, T));
        double yb = H * 0.64;
        double bar = sd_box(p, {xl + 1, yb}, {xr - 1, yb + t * 1.25});
        return serifed(band(std::min(arms, bar)),
                       std::min(foot_serif(xl - t / 2 - e, xl + t / 2 + e),
                                foot_serif(xr - T / 2 - e, xr + T / 2 + e)));
    }
    case 'L': {
        double x0 = e;
        double stem = sd_box(p, {x0, 0}, {x0 + T, H});
        double foot = sd_box(p, {0, H - t * 1.05}, {w, H});
        double spur = sd_box(p, {w - t * 0.9, H - 6.5}, {w, H});
        return serifed(std::min(stem, foot), std::min(top_serif(0, x0 + T + e), spur));
    }
    case 'D': {
        double x0 = e, r = std::min(w - x0, H / 2) * 0.95;
        double outer = sd_box(p, {x0, 0}, {w, H}, 0, r, r, 0);
        double inner = sd_box(p, {x0 + T, t}, {w - T, H - t}, 0, r - T * 0.8, r - T * 0.8, 0);
        return serifed(cut(outer, inner), std::min(top_serif(0, x0 + T), foot_serif(0, x0 + T)));
    }
    case 'O': {
        double r = w * 0.46, o = 0.5;  // round letters overshoot the cap lines a little
        double outer = sd_box(p, {0, -o}, {w, H + o}, r, r, r, r);
        double ri = r - T * 0.75;
        double inner = sd_box(p, {T, t - o / 2}, {w - T, H - t + o / 2}, ri, ri, ri, ri);
        return cut(outer, inner);
    }
    case 'R': {
        double x0 = e, hb = H * 0.55, xr = w - 0.6, r = std::min(xr - x0, hb / 2);
        double stem = sd_box(p, {x0, 0}, {x0 + T, H});
        double outer = sd_box(p, {x0, 0}, {xr, hb}, 0, r, r, 0);
        double ri = std::max(r - T * 0.8, 0.3);
        double inner = sd_box(p, {x0 + T, t}, {xr - T * 0.95, hb - t * 0.9}, 0, ri, ri, 0);
        double leg =
            band(sd_stroke(p, {x0 + T + 0.4, hb - t}, {w - e - T / 2 + 0.8, H + 0.8}, T * 0.9));
        return serifed(std::min(std::min(stem, cut(outer, inner)), leg),
                       std::min(std::min(top_serif(0, x0 + T), foot_serif(0, x0 + T + e)),
                                foot_serif(w - e - T - 0.2, w + 0.4)));
    }
    case 'I': {
        double x0 = (w - T) / 2;
        return serifed(sd_box(p, {x0, 0}, {x0 + T, H}),
                       std::min(top_serif(x0 - e, x0 + T + e), foot_serif(x0 - e, x0 + T + e)));
    }
    case 'N': {
        double xl = e, xr = w - e;
        double body =
            std::min(std::min(sd_box(p, {xl, 0}, {xl + t, H}), sd_box(p, {xr - t, 0}, {xr, H})),
                     band(sd_stroke(p, {xl + 0.4, -1.2}, {xr - 0.4, H + 1.2}, T)));
        return serifed(
            body, std::min(std::min(top_serif(xl - e, xl + t + e), top_serif(xr - t - e, xr + e)),
                           foot_serif(xl - e, xl + t + e)));
    }
    }
    return 1e9;
}

// ---- Shading ------------------------------------------------------------------------------------

// Brightness of a surface whose height rises by slope `s` along `dir` (a unit vector in the
// picture plane): Lambert from the upper left plus a soft highlight.
double lit(V2 dir, double s)
{
    const double lx = -0.52, ly = -0.62, lz = 0.59;  // towards the light, unit length
    double nx = -dir.x * s, ny = -dir.y * s, nz = 1;
    double n = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= n, ny /= n, nz /= n;
    double diffuse = std::max(nx * lx + ny * ly + nz * lz, 0.0);
    double hz = lz + 1, hn = std::sqrt(lx * lx + ly * ly + hz * hz);  // half vector, viewer on z
    double specular = std::pow(std::max((nx * lx + ny * ly + nz * hz) / hn, 0.0), 24);
    return 0.18 + 0.85 * diffuse + 0.35 * specular;
}

// Outward unit direction of a distance field at `p`.
V2 gradient(const std::function<double(V2)> &sd, V2 p)
{
    const double h = 0.05;
    V2 g{sd({p.x + h, p.y}) - sd({p.x - h, p.y}), sd({p.x, p.y + h}) - sd({p.x, p.y - h})};
    double l = len(g);
    return l > 1e-9 ? g * (1 / l) : V2{0, 0};
}

uint32_t hash2(int x, int y)
{
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth value noise in [0, 1].
double noise(double x, double y)
{
    int xi = (int)std::floor(x), yi = (int)std::floor(y);
    double fx = x - xi, fy = y - yi;
    auto v = [&](int dx, int dy) { return (hash2(xi + dx, yi + dy) & 0xffff) / 65535.0; };
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    return (v(0, 0) * (1 - sx) + v(1, 0) * sx) * (1 - sy) +
           (v(0, 1) * (1 - sx) + v(1, 1) * sx) * sy;
}

// ---- Pictures -----------------------------------------------------------------------------------

struct Picture {
    int width, height;
    std::vector<uint8_t> pixels;
};

// Maps shades (any scale) onto the palette run first..last: linear in shade, except that where
// the shades leave gaps the mapping closes them, so every entry of the run is used once at least.
void map_shades(const std::vector<std::pair<double, int>> &shades, int first, int last,
                std::vector<uint8_t> &pixels)
{
    std::vector<std::pair<double, int>> s = shades;
    std::sort(s.begin(), s.end());
    size_t m = s.size();
    if (m == 0)
        return;
    // A few glints or deep shadows should not stretch the scale for everything else.
    double lo = s[m / 100].first, hi = s[m - 1 - m / 60].first;
    std::vector<int> idx(m);
    for (size_t k = 0; k < m; k++) {
        double u = hi > lo ? std::clamp((s[k].first - lo) / (hi - lo), 0.0, 1.0) : 0;
        int linear = first + (int)std::lround(u * (last - first));
        idx[k] = k == 0 ? first : std::min(linear, idx[k - 1] + 1);
    }
    idx[m - 1] = std::max(idx[m - 1], last);
    for (size_t k = m - 1; k-- > 0;)
        idx[k] = std::max(idx[k], idx[k + 1] - 1);
    for (size_t k = 0; k < m; k++)
        pixels[s[k].second] = (uint8_t)std::min(idx[k], last);
}

// The nameplate: bronze capitals with a dark keyline on a walnut field inside a bronze rim.
Picture draw_logo()
{
    const int W = 108, H = 43;
    const Face face;
    const std::vector<Glyph> word = {{'V', 11.0}, {'A', 11.0}, {'L', 9.2}, {'D', 11.0},
                                     {'O', 11.0}, {'R', 11.0}, {'I', 5.2}, {'N', 11.2}};
    const double gap[] = {0.4, 2.2, 2.0, 2.2, 2.2, 2.0, 2.2};  // after each letter; VA tucks in
    double total = 0;
    for (size_t i = 0; i < word.size(); i++)
        total += word[i].width + (i + 1 < word.size() ? gap[i] : 0);

    // Plate: a long octagon, the rim `RIM` wide.
    const double top = 5.0 * ASPECT, bottom = 38.0 * ASPECT, mid = (top + bottom) / 2;
    const double RIM = 3.0, OUTLINE_W = 1.0;
    const double ch = 5.0;  // corner chamfer
    const std::vector<V2> plate = {
        {1.0 + ch, top},        {W - 1.0 - ch, top}, {W - 1.0, top + ch}, {W - 1.0, bottom - ch},
        {W - 1.0 - ch, bottom}, {1.0 + ch, bottom},  {1.0, bottom - ch},  {1.0, top + ch}};
    const double round_by = 0.6;
    auto sd_plate = [&](V2 p) { return sd_polygon(p, plate) - round_by; };

    const double x_start = (W - total) / 2, y_cap = mid - face.cap / 2;
    auto sd_letters = [&](V2 p) {
        double d = 1e9, x = x_start;
        for (size_t i = 0; i < word.size(); i++) {
            if (p.x > x - 4 && p.x < x + word[i].width + 4)
                d = std::min(d, sd_glyph(word[i].ch, word[i].width, face, {p.x - x, p.y - y_cap}));
            x += word[i].width + (i + 1 < word.size() ? gap[i] : 0);
        }
        return d;
    };

    enum { BACK, RIMS, FIELD, KEYLINE, LETTER };
    Picture pic{W, H, std::vector<uint8_t>(W * H, 0)};
    std::vector<std::pair<double, int>> bronze, wood;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            double cover[5] = {}, shade[5] = {};
            for (int sy = 0; sy < SUB; sy++)
                for (int sx = 0; sx < SUB; sx++) {
                    V2 p{x + (sx + 0.5) / SUB, (y + (sy + 0.5) / SUB) * ASPECT};
                    double dp = sd_plate(p), dl = sd_letters(p);
                    int cls;
                    double v = 0;
                    if (dp > 0) {
                        cls = BACK;
                    } else if (dl < 0) {
                        // Chiselled faces: a ridge along each stroke, plus the sheen of polished
                        // metal, bright at the cap line and dimming towards the foot.
                        cls = LETTER;
                        double depth = -dl, slope = depth < 1.35 ? 1.1 : 0.15;
                        double sheen = 1.0 - 0.42 * (p.y - y_cap) / face.cap;
                        v = lit(gradient(sd_letters, p) * -1.0, slope) * sheen;
                    } else if (dl < OUTLINE_W) {
                        cls = KEYLINE;
                    } else if (dp > -RIM) {
                        // The rim is a rounded moulding; a fine groove runs along its middle.
                        cls = RIMS;
                        double s = -dp / RIM;
                        double slope = 2.2 * std::cos(M_PI * s);
                        V2 in = gradient(sd_plate, p) * -1.0;
                        v = lit(in, slope) * (std::fabs(s - 0.5) < 0.1 ? 0.7 : 1.0);
                    } else {
                        // Walnut: wavy grain across the plate, shaded by the rim above and left
                        // of it and by the letters standing on it.
                        cls = FIELD;
                        double warp =
                            4.0 * noise(p.x * 0.035, p.y * 0.05) + 0.8 * std::sin(p.x * 0.07);
                        double grain = 0.5 + 0.5 * std::sin((p.y + warp * 3.0) * 0.9 +
                                                            noise(p.x * 0.08, p.y * 0.6) * 1.5);
                        v = 0.45 + 0.4 * grain * grain + 0.12 * noise(p.x * 0.5, p.y * 1.5);
                        double inner = -dp - RIM;  // distance into the field
                        V2 out = gradient(sd_plate, p);
                        double facing = -(out.x * -0.64 + out.y * -0.77);  // rim on the light side
                        if (inner < 2.2)
                            v *= 1.0 - (0.45 + 0.25 * facing) * (1 - inner / 2.2);
                        double cast = sd_letters({p.x - 1.4, p.y - 1.7});
                        if (cast < 0.4)
                            v *= 0.45;
                        else if (cast < 1.4)
                            v *= 0.45 + 0.55 * (cast - 0.4);
                    }
                    cover[cls] += 1.0 / (SUB * SUB);
                    shade[cls] += v;
                }
            int cls = (int)(std::max_element(cover, cover + 5) - cover);
            int at = y * W + x;
            if (cls == BACK) {
                pic.pixels[at] = 0;
            } else if (cls == KEYLINE) {
                pic.pixels[at] = OUTLINE;
            } else {
                // Edge pixels darken by the keyline or the night sky sharing them.
                double v = shade[cls] / (cover[cls] * SUB * SUB);
                double dark = cover[BACK] + cover[KEYLINE];
                v *= 1.0 - 0.55 * dark;
                (cls == FIELD ? wood : bronze).push_back({v, at});
            }
        }
    map_shades(bronze, BRONZE_FIRST, BRONZE_LAST, pic.pixels);
    map_shades(wood, WOOD_FIRST + 1, WOOD_LAST, pic.pixels);
    return pic;
}

// Panel greys, darkest to lightest: palette indices and their levels.
const int PANEL_SHADES[5] = {130, 131, 132, 134, 137};
const int PANEL_LEVELS[5] = {8, 12, 16, 24, 35};

// Level of steel lit at brightness `v`: a flat surface (lit() = 0.7) is level 16, and the curve
// is steep so that bevels reach the brightest and darkest greys, as polished steel does.
double steel(double v)
{
    return 16 * std::pow(std::max(v, 0.0) / 0.7, 2.6);
}

// The panel grey nearest to `level`.
int panel_grey(double level)
{
    int best = 0;
    for (int k = 1; k < 5; k++)
        if (std::fabs(PANEL_LEVELS[k] - level) < std::fabs(PANEL_LEVELS[best] - level))
            best = k;
    return PANEL_SHADES[best];
}

// The panel: a bevelled steel frame with rounded corners and six rivets, and a fine inner
// rule with notched corners, small studs and a lozenge at top and bottom; everything inside
// stays open for the stars.
Picture draw_panel()
{
    const int W = 179, H = 59;
    const double HY = H * ASPECT;
    const double R = 7.5, FRAME = 5.6, BEVEL = 1.3;
    auto sd_frame = [&](V2 p) { return sd_box(p, {0.2, 0.2}, {W - 0.2, HY - 0.2}, R, R, R, R); };

    // Inner rule: a rectangle whose corners are bitten out by quarter circles.
    const double in = FRAME + 3.0, notch = 5.5;
    const V2 rlo{in, in}, rhi{W - in, HY - in};
    const V2 corners[4] = {{rlo.x, rlo.y}, {rhi.x, rlo.y}, {rhi.x, rhi.y}, {rlo.x, rhi.y}};
    auto sd_rule_area = [&](V2 p) {
        double d = sd_box(p, rlo, rhi);
        for (const V2 &c : corners)
            d = cut(d, len(p - c) - notch);
        return d;
    };
    // A lozenge `rx` wide and `ry` high about `c`, as a distance field.
    auto sd_lozenge = [](V2 p, V2 c, double rx, double ry) {
        double k = std::fabs(p.x - c.x) / rx + std::fabs(p.y - c.y) / ry - 1;
        return k * rx * ry / std::sqrt(rx * rx + ry * ry);
    };
    const V2 gems[2] = {{W / 2.0, rlo.y}, {W / 2.0, rhi.y}};
    const double GEM_X = 3.2, GEM_Y = 2.6, GAP = 3.0;  // the rule stops GAP short of a gem

    // Brightness of the lozenges and studs: pyramids lit from the upper left.
    auto jewel = [&](V2 p, V2 c, double rx, double ry) {
        auto f = [&](V2 q) { return sd_lozenge(q, c, rx, ry); };
        return steel(lit(gradient(f, p) * -1.0, 1.2));
    };

    Picture pic{W, H, std::vector<uint8_t>(W * H, 0)};
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            double on = 0, sum = 0;
            for (int sy = 0; sy < SUB; sy++)
                for (int sx = 0; sx < SUB; sx++) {
                    V2 p{x + (sx + 0.5) / SUB, (y + (sy + 0.5) / SUB) * ASPECT};
                    double d = sd_frame(p), v = -1;
                    if (d <= 0 && d > -FRAME) {
                        V2 out = gradient(sd_frame, p);
                        double s = -d;
                        if (s < BEVEL)
                            v = steel(lit(out * -1.0, 1.4));  // outer bevel rises inwards
                        else if (s > FRAME - BEVEL)
                            v = steel(lit(out, 1.4));  // inner bevel falls towards the opening
                        else
                            v = steel(lit(out, 0));
                    } else if (d <= -FRAME) {
                        bool by_gem = std::fabs(p.x - W / 2.0) < GEM_X + GAP;
                        if (std::fabs(sd_rule_area(p) + 0.5) < 0.55 && !by_gem)
                            v = 12;
                        for (const V2 &c : corners)
                            if (sd_lozenge(p, c, 2.4, 2.4) < 0)
                                v = jewel(p, c, 2.4, 2.4);
                        for (const V2 &c : gems)
                            if (sd_lozenge(p, c, GEM_X, GEM_Y) < 0)
                                v = jewel(p, c, GEM_X, GEM_Y);
                    }
                    if (v >= 0) {
                        on += 1;
                        sum += v;
                    }
                }
            if (on * 2 >= SUB * SUB)
                pic.pixels[y * W + x] = (uint8_t)panel_grey(sum / on);
        }

    // Rivets are too small to sample well; they are set pixel by pixel on the middle of the band,
    // halfway down the sides and a quarter in along the top and the bottom.
    const uint8_t rivet[3][3] = {{132, 137, 132}, {137, 134, 130}, {132, 130, 131}};
    const int band = (int)(FRAME / 2), rows = (int)(FRAME / ASPECT / 2);
    const int at[6][2] = {{band, H / 2},         {W - 2 - band, H / 2},
                          {W / 4, rows},         {W - 1 - W / 4, rows},
                          {W / 4, H - 1 - rows}, {W - 1 - W / 4, H - 1 - rows}};
    for (const auto &c : at)
        for (int dy = 0; dy < 3; dy++)
            for (int dx = 0; dx < 3; dx++)
                pic.pixels[(c[1] - 1 + dy) * W + c[0] - 1 + dx] = rivet[dy][dx];
    return pic;
}

// ---- Icon ---------------------------------------------------------------------------------------

// The program's icon, `n` pixels square: the nameplate's first letter, its bronze V with the dark
// keyline, on the walnut field inside the bronze rim, the plate's chamfered outline, on a tile of
// the night sky with a few of its stars. Drawn anew at each size, so that at 16 pixels the rim
// and the keyline stay a pixel wide and the V's strokes two.
std::vector<uint8_t> draw_icon(int n, const Palette &pal)
{
    const double N = n;
    const double px = 1.0;  // one pixel: the least any line is given
    Face face;
    face.cap = 0.6 * N;
    face.thick = std::max(2.6 * px, 0.16 * N);
    face.thin = std::max(1.4 * px, 0.08 * N);
    face.serif = std::max(1.0 * px, 0.055 * N);
    face.reach = std::max(0.5 * px, 0.04 * N);
    face.fillet = 0.03 * N;
    const double glyph_w = 0.6 * N;
    const V2 glyph_at{(N - glyph_w) / 2, (N - face.cap) / 2 + 0.01 * N};
    auto sd_letter = [&](V2 p) {
        return sd_glyph('V', glyph_w, face, {p.x - glyph_at.x, p.y - glyph_at.y});
    };

    const double tile_r = 0.14 * N;
    auto sd_tile = [&](V2 p) { return sd_box(p, {0, 0}, {N, N}, tile_r, tile_r, tile_r, tile_r); };
    const double in = std::max(1.0 * px, 0.045 * N), ch = 0.24 * N;
    const std::vector<V2> plate = {{in + ch, in},         {N - in - ch, in},     {N - in, in + ch},
                                   {N - in, N - in - ch}, {N - in - ch, N - in}, {in + ch, N - in},
                                   {in, N - in - ch},     {in, in + ch}};
    auto sd_plate = [&](V2 p) { return sd_polygon(p, plate); };
    const double rim = std::max(1.0 * px, 0.07 * N), keyline = std::max(0.5 * px, 0.03 * N);

    // Stars in the tile's corners, where the plate's chamfers leave sky: the bright layer's and
    // the dim layer's greys.
    struct Star {
        V2 at;
        double level;  // 6-bit grey
    };
    const Star stars[] = {
        {{0.115, 0.115}, 63}, {{0.885, 0.125}, 43}, {{0.125, 0.885}, 43}, {{0.885, 0.885}, 63}};
    const double star_r = std::max(0.5 * px, 0.016 * N);

    enum { OUT, SKY, STAR, RIMS, FIELD, KEYLINE, LETTER };
    const int sub = n <= 32 ? 8 : SUB;
    std::vector<uint8_t> rgba((size_t)n * n * 4, 0);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            double r = 0, g = 0, b = 0, cover = 0;
            for (int sy = 0; sy < sub; sy++)
                for (int sx = 0; sx < sub; sx++) {
                    V2 p{x + (sx + 0.5) / sub, y + (sy + 0.5) / sub};
                    if (sd_tile(p) > 0)
                        continue;
                    double dp = sd_plate(p), dl = sd_letter(p);
                    Rgb c{0, 0, 0};
                    if (dp > 0) {
                        c = {0, 0, 0};
                        for (const Star &st : stars)
                            if (len(p - V2{st.at.x * N, st.at.y * N}) < star_r) {
                                int v = (int)st.level;
                                c = {v, v, v};
                            }
                    } else if (dl < 0) {
                        // The letter's chiselled face, bright at the top and dimming down,
                        // kept in the upper half of the bronze so it stands off the walnut.
                        double depth = -dl, slope = depth < face.thick * 0.38 ? 1.1 : 0.15;
                        double sheen = 1.0 - 0.3 * (p.y - glyph_at.y) / face.cap;
                        double v = lit(gradient(sd_letter, p) * -1.0, slope) * sheen;
                        double u = 0.45 + 0.55 * std::clamp((v - 0.2) / 0.9, 0.0, 1.0);
                        int i = BRONZE_FIRST + (int)std::lround(u * (BRONZE_LAST - BRONZE_FIRST));
                        c = pal[i];
                    } else if (dl < keyline) {
                        c = pal[OUTLINE];
                    } else if (dp > -rim) {
                        double s = -dp / rim;
                        double v = lit(gradient(sd_plate, p) * -1.0, 2.2 * std::cos(M_PI * s));
                        int i =
                            BRONZE_FIRST + (int)std::lround(std::clamp((v - 0.2) / 1.0, 0.0, 1.0) *
                                                            (BRONZE_LAST - BRONZE_FIRST));
                        c = pal[i];
                    } else {
                        // Walnut with its grain running across, darker than the letter.
                        double q = 64.0 / N;
                        double warp = 4.0 * noise(p.x * q * 0.035, p.y * q * 0.05);
                        double grain = 0.5 + 0.5 * std::sin((p.y * q + warp * 3.0) * 0.9);
                        double v = 0.12 + 0.25 * grain * grain;
                        int i = WOOD_FIRST + 1 +
                                (int)std::lround(std::clamp(v, 0.0, 1.0) *
                                                 (WOOD_LAST - WOOD_FIRST - 1));
                        c = pal[i];
                    }
                    r += vga::widen((uint8_t)c.r);
                    g += vga::widen((uint8_t)c.g);
                    b += vga::widen((uint8_t)c.b);
                    cover += 1;
                }
            uint8_t *o = &rgba[((size_t)y * n + x) * 4];
            if (cover > 0) {
                o[0] = (uint8_t)std::lround(r / cover);
                o[1] = (uint8_t)std::lround(g / cover);
                o[2] = (uint8_t)std::lround(b / cover);
                o[3] = (uint8_t)std::lround(255.0 * cover / (sub * sub));
            }
        }
    return rgba;
}

// The hicolor theme's sizes; the Windows icon takes those Windows shows.
const int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};
const int ICO_SIZES[] = {16, 24, 32, 48, 64, 256};
const int WINDOW_ICON_SIZE = 48;

void put_le(std::vector<uint8_t> &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

// A Windows icon file holding each PNG as it is (Windows Vista and later read those).
std::vector<uint8_t> ico_file(const std::vector<std::pair<int, std::vector<uint8_t>>> &pngs)
{
    std::vector<uint8_t> out;
    put_le(out, 0, 2);
    put_le(out, 1, 2);  // an icon, not a cursor
    put_le(out, (uint32_t)pngs.size(), 2);
    uint32_t at = 6 + 16 * (uint32_t)pngs.size();
    for (const auto &png : pngs) {
        out.push_back((uint8_t)(png.first == 256 ? 0 : png.first));  // 0 stands for 256
        out.push_back((uint8_t)(png.first == 256 ? 0 : png.first));
        put_le(out, 0, 2);  // no palette
        put_le(out, 1, 2);  // planes
        put_le(out, 32, 2);
        put_le(out, (uint32_t)png.second.size(), 4);
        put_le(out, at, 4);
        at += (uint32_t)png.second.size();
    }
    for (const auto &png : pngs)
        out.insert(out.end(), png.second.begin(), png.second.end());
    return out;
}

// The PNG bytes of an icon, made in memory.
bool icon_png(int n, const Palette &pal, std::vector<uint8_t> &bytes, std::string &error)
{
    std::FILE *f = std::tmpfile();
    if (!f) {
        error = std::string("temporary file: ") + std::strerror(errno);
        return false;
    }
    bool ok = png::write_rgba(f, "icon", n, n, draw_icon(n, pal), error) && std::fflush(f) == 0;
    long size = ok ? std::ftell(f) : -1;
    if (ok && size > 0) {
        bytes.resize((size_t)size);
        std::rewind(f);
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (!ok)
            error = "icon: read back failed";
    }
    std::fclose(f);
    return ok;
}

bool write_bytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string &error)
{
    tools::OutputFile out;
    if (!out.open(path, tools::OutputFile::REFUSE, error))
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size()) {
        error = path + ": write failed: " + std::strerror(errno);
        return false;
    }
    return out.commit(error);
}

// Writes DIR/valdorin-N.png for every size, DIR/valdorin.ico and DIR/valdorin-48.rgba.
bool write_icons(const std::string &dir, const Palette &pal)
{
    std::string error;
    std::vector<std::pair<int, std::vector<uint8_t>>> ico;
    for (int n : ICON_SIZES) {
        std::vector<uint8_t> png;
        if (!icon_png(n, pal, png, error) ||
            !write_bytes(dir + "/valdorin-" + std::to_string(n) + ".png", png, error)) {
            std::fprintf(stderr, "drawart: %s\n", error.c_str());
            return false;
        }
        if (std::find(std::begin(ICO_SIZES), std::end(ICO_SIZES), n) != std::end(ICO_SIZES))
            ico.push_back({n, png});
    }
    // The pixels the window shows as its icon, raw, for the program to hold.
    const std::vector<uint8_t> window_icon = draw_icon(WINDOW_ICON_SIZE, pal);
    if (!write_bytes(dir + "/valdorin.ico", ico_file(ico), error) ||
        !write_bytes(dir + "/valdorin-" + std::to_string(WINDOW_ICON_SIZE) + ".rgba", window_icon,
                     error)) {
        std::fprintf(stderr, "drawart: %s\n", error.c_str());
        return false;
    }
    return true;
}

// ---- Output -------------------------------------------------------------------------------------

png::IndexedImage indexed(const Picture &pic, const Palette &pal)
{
    png::IndexedImage image;
    image.width = pic.width;
    image.height = pic.height;
    image.pixels = pic.pixels;
    for (const Rgb &c : pal)
        image.palette.push_back(
            {vga::widen((uint8_t)c.r), vga::widen((uint8_t)c.g), vga::widen((uint8_t)c.b)});
    return image;
}

// Writes both pictures, each whole or not at all; a failure before the end leaves both files as
// they were.
bool write_pngs(const std::string &dir, const Picture &logo, const Picture &panel,
                const Palette &pal)
{
    const std::string logo_path = dir + "/logo.png", panel_path = dir + "/panel.png";
    tools::OutputFile logo_out, panel_out;
    std::string error;
    bool ok = logo_out.open(logo_path, tools::OutputFile::REFUSE, error) &&
              panel_out.open(panel_path, tools::OutputFile::REFUSE, error) &&
              png::write_indexed(logo_out.stream(), logo_path, indexed(logo, pal), error) &&
              png::write_indexed(panel_out.stream(), panel_path, indexed(panel, pal), error) &&
              logo_out.commit(error) && panel_out.commit(error);
    if (!ok)
        std::fprintf(stderr, "drawart: %s\n", error.c_str());
    return ok;
}

double zero_share(const Picture &pic)
{
    return (double)std::count(pic.pixels.begin(), pic.pixels.end(), 0) / pic.pixels.size();
}

// The intro and its tests rely on these; a drawing change that breaks one must not ship.
std::string check(const Palette &pal, const Picture &logo, const Picture &panel)
{
    for (int i = 1; i <= 127; i++) {
        const Rgb &c = pal[i];
        if (!(c.r >= c.g && c.g >= c.b && c.r <= 39 && c.r > c.b))
            return "palette entry " + std::to_string(i) + " is no muted brown";
        for (int j = 0; j < i; j++)
            if (pal[j] == c)
                return "palette entries " + std::to_string(j) + " and " + std::to_string(i) +
                       " are the same colour";
    }
    std::vector<int> uses(256, 0);
    for (uint8_t v : logo.pixels)
        uses[v]++;
    for (int i = 0; i < 256; i++)
        if ((i <= 127) != (uses[i] > 0))
            return "logo " + std::string(i <= 127 ? "never uses" : "uses") + " index " +
                   std::to_string(i);
    for (uint8_t v : panel.pixels)
        if (v != 0 && std::find(PANEL_SHADES, PANEL_SHADES + 5, v) == PANEL_SHADES + 5)
            return "panel uses index " + std::to_string(v);
    double zl = zero_share(logo), zp = zero_share(panel);
    if (zl < 0.15 || zl > 0.35)
        return "logo is " + std::to_string(zl * 100) + "% open";
    if (zp < 0.65 || zp > 0.85)
        return "panel is " + std::to_string(zp * 100) + "% open";
    return "";
}

}  // namespace

int main(int argc, char **argv)
{
    os::keep_std_streams_open();
    bool icons = argc == 3 && std::string(argv[1]) == "--icons";
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: drawart OUTDIR | drawart --icons OUTDIR\n");
        return 2;
    }
    Palette pal = make_palette();
    if (icons)
        return write_icons(argv[2], pal) ? 0 : 1;
    Picture logo = draw_logo(), panel = draw_panel();
    std::string problem = check(pal, logo, panel);
    if (!problem.empty()) {
        std::fprintf(stderr, "drawart: %s\n", problem.c_str());
        return 1;
    }
    std::string dir = argv[1];
    if (!write_pngs(dir, logo, panel, pal))
        return 1;
    std::printf("logo %.1f%% open, panel %.1f%% open\n", zero_share(logo) * 100,
                zero_share(panel) * 100);
    return 0;
}
