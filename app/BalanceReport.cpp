// The balance report: castle lines in, a table and a chart out (see BalanceReport.h).
#include "app/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace app::balance {

namespace {

// The curve a designer aims for; the report says for each whether the runs meet it.
constexpr double kEasyRate = 0.85; // levels 1 to kEasyLevels, per attempt
constexpr int kEasyLevels = 3;
constexpr double kLeastRate = 0.30; // every level the bot reaches
constexpr double kMostDrop = 0.5;   // no level below half the rate of the level before it
constexpr int kLevelToReach = 8;    // on more than half of the seeds

// Rounds to the given number of decimals: Fixed(12.36, 1) gives "12.4".
std::string Fixed(double v, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

/// A median as the table shows it: whole numbers plain, halves with one decimal.
std::string MedianText(double v) {
    // Medians of whole numbers end in .0 or .5, so one decimal loses nothing: 7 prints as "7", 7.5
    // as "7.5".
    return v == std::floor(v) ? Fixed(v, 0) : Fixed(v, 1);
}

// Takes a share from 0 to 1. The rounding is for display, while the targets compare the exact
// rate: 0.296 prints as "30%" yet falls short of a 0.30 target.
std::string Percent(double rate) {
    return Fixed(rate * 100, 0) + "%";
}

// Works on one input character at a time and appends to a new string, so the ampersand of an
// inserted entity is not escaped a second time.
std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

// Reads the word "castle", the base level and then key and value pairs in whatever order they
// come. out is written only when the whole line is accepted, so a rejected line leaves the
// caller's Castle untouched.
bool ParseCastleLine(const std::string& line, Castle& out) {
    std::istringstream in(line);
    std::string key;
    if (!(in >> key) || key != "castle") return false;
    Castle c;
    if (!(in >> c.baseLevel)) return false;
    bool level = false, result = false, frames = false;
    // Each pass must consume a key together with its value; a value left behind would be taken for
    // the next key. The loop ends when no further word is left.
    while (in >> key) {
        bool ok = true;
        if (key == "level") {
            ok = static_cast<bool>(in >> c.level);
            level = ok;
        } else if (key == "castleLevel") {
            ok = static_cast<bool>(in >> c.castleLevel);
        } else if (key == "parts") {
            ok = static_cast<bool>(in >> c.parts);
        } else if (key == "eggsAtBlast") {
            ok = static_cast<bool>(in >> c.eggsAtBlast);
        } else if (key == "power") {
            ok = static_cast<bool>(in >> c.power);
        } else if (key == "killed") {
            ok = static_cast<bool>(in >> c.killed);
        } else if (key == "runUpLoss") {
            ok = static_cast<bool>(in >> c.runUpLoss);
        } else if (key == "startEggs") {
            ok = static_cast<bool>(in >> c.startEggs);
        } else if (key == "result") {
            std::string r;
            ok = static_cast<bool>(in >> r);
            if (r == "won")
                c.result = Result::Won;
            else if (r == "died")
                c.result = Result::Died;
            else if (r == "notCleared")
                c.result = Result::NotCleared;
            else
                ok = false;
            result = ok;
        } else if (key == "frames") {
            // start, run-up, blast, end screen
            std::int64_t f[4];
            // All four numbers must be present to keep the pairs in step, though just the last,
            // the end screen's frame, is stored.
            ok = static_cast<bool>(in >> f[0] >> f[1] >> f[2] >> f[3]);
            c.screenFrame = f[3];
            frames = ok;
        } else {
            // A key this report does not use: skip its value.
            std::string value;
            // Exactly one word is skipped, so an unknown key with two values would have its second
            // value read as a key.
            ok = static_cast<bool>(in >> value);
        }
        if (!ok) return false;
    }
    // level, result and frames are required; the other keys may be missing and then keep Castle's
    // defaults. Summarize uses level - 1 as an index, so a level below 1 must not pass here.
    if (!level || !result || !frames || c.level < 1) return false;
    out = c;
    return true;
}

// sscanf counts the number as soon as it is read, so the word after it does not affect the result.
// n is a long long to match %lld, whatever type std::int64_t is on the platform.
bool ParseAutoplayLine(const std::string& line, std::int64_t& frames) {
    long long n = 0;
    if (std::sscanf(line.c_str(), "autoplay: %lld frames", &n) != 1) return false;
    frames = n;
    return true;
}

// True when at least half of the seeds reached the level. Doubling the count avoids the rounding
// of an integer division: of 5 seeds, 3 are enough (6 >= 5) and 2 are not (4 >= 5). The table's
// targets and the chart's pale bars share this rule.
bool Judged(const LevelRow& level, std::size_t seeds) {
    return level.attempts > 0 && 2 * static_cast<std::size_t>(level.seedsReached) >= seeds;
}

// Takes its vector by value because sorting reorders it. An even count averages the middle two,
// and dividing by 2.0 keeps the half: {3, 4} gives 3.5. An empty list gives 0.
double Median(std::vector<int> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Finds the highest level first to size the tables, then adds up the castles seed by seed, and
// last turns the collected lists into medians, ranges and means. Without castles levels stays
// empty, though each seed still gets its row.
Summary Summarize(const std::vector<SeedRun>& runs) {
    Summary s;
    int top = 0;
    for (const SeedRun& r : runs)
        for (const Castle& c : r.castles)
            top = std::max(top, c.level);
    // Level l sits at index l - 1. Levels up to the highest are present even if no castle was
    // played there; those keep 0 attempts.
    s.levels.resize(static_cast<std::size_t>(top));
    std::vector<std::vector<int>> eggs(s.levels.size()), losses(s.levels.size());
    std::vector<int> startSum(s.levels.size(), 0), startCount(s.levels.size(), 0);
    for (int l = 0; l < top; ++l)
        s.levels[static_cast<std::size_t>(l)].level = l + 1;
    for (const SeedRun& r : runs) {
        SeedRow row;
        row.seed = r.seed;
        row.finished = r.finished;
        row.error = r.error;
        // Marks levels per seed, so a seed that tries level 4 three times adds 3 to its attempts
        // but 1 to its seedsReached.
        std::vector<bool> reached(s.levels.size(), false);
        for (const Castle& c : r.castles) {
            const auto i = static_cast<std::size_t>(c.level - 1);
            LevelRow& L = s.levels[i];
            reached[i] = true;
            ++L.attempts;
            ++row.played;
            if (c.result == Result::Won) {
                ++L.wins;
                ++row.won;
            }
            if (c.result == Result::Died) ++L.deaths;
            if (c.result == Result::NotCleared) ++L.notCleared;
            // A negative count means that the run ended before the blast. Such an attempt still
            // counts as played but stays out of the egg figures, whereas 0 eggs is a real value
            // and goes in.
            if (c.eggsAtBlast >= 0) {
                ++L.blasts;
                eggs[i].push_back(c.eggsAtBlast);
                // Pushed together with the eggs, so both lists have the same length and the check
                // on eggs below covers losses as well.
                losses[i].push_back(c.runUpLoss);
            }
            if (c.startEggs >= 0) {
                startSum[i] += c.startEggs;
                ++startCount[i];
            }
            row.highestLevel = std::max(row.highestLevel, c.level);
            row.highestCastle = std::max(row.highestCastle, c.baseLevel);
        }
        for (std::size_t i = 0; i < reached.size(); ++i)
            if (reached[i]) ++s.levels[i].seedsReached;
        s.seeds.push_back(row);
    }
    for (std::size_t i = 0; i < s.levels.size(); ++i) {
        LevelRow& L = s.levels[i];
        // Guards the dereferenced min_element and max_element and the division by the list's size,
        // none of which work on an empty list.
        if (!eggs[i].empty()) {
            L.eggsMedian = Median(eggs[i]);
            L.eggsMin = *std::min_element(eggs[i].begin(), eggs[i].end());
            L.eggsMax = *std::max_element(eggs[i].begin(), eggs[i].end());
            int sum = 0;
            for (int v : losses[i])
                sum += v;
            L.runUpLossMean = static_cast<double>(sum) / static_cast<double>(losses[i].size());
            L.runUpLossMax = *std::max_element(losses[i].begin(), losses[i].end());
        }
        if (startCount[i] > 0) L.startEggsMean = static_cast<double>(startSum[i]) / startCount[i];
    }
    return s;
}

// Builds the text in reading order: heading, level table, seed table, targets. It formats the
// summary's figures and judges them against the constants above, without changing the summary.
std::string Markdown(const Summary& s, const RunInfo& info) {
    std::ostringstream o;
    const std::size_t seeds = s.seeds.size();
    // 3600 frames make a minute at 60 frames per second, so 36000 frames print as 10.0 min.
    o << "# Balance: " << seeds << " seed" << (seeds == 1 ? "" : "s") << " x " << info.frames << " frames ("
      << Fixed(static_cast<double>(info.frames) / 3600.0, 1) << " min of play each)\n\n";
    o << "The autoplay bot from "
      << (info.prefs.empty() ? "an empty store" : "a copy of the store " + info.prefs)
      << ", one simulator per seed (`" << info.binary << " sim --autoplay --castles --frames " << info.frames
      << " --seed S`";
    if (!info.content.empty()) o << " with `--content " << info.content << "`";
    o << "). A castle's attempt ends at its end screen: won, died (out of eggs or off the track) or not "
         "cleared (castle enemies left after the blast). Eggs at the blast are those of the attempts that "
         "reached it; run-up losses are the eggs the cannon balls took between the run-up and the jump.\n\n";
    o << "| level | seeds | attempts | wins | win rate | deaths | not cleared | eggs at blast (median) | "
         "range "
         "| run-up loss (mean) | max | eggs at start (mean) |\n";
    o << "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const LevelRow& L : s.levels) {
        // A level without attempts shows a dash, to keep it apart from a real win rate of 0%.
        o << "| " << L.level << " | " << L.seedsReached << " | " << L.attempts << " | " << L.wins << " | "
          << (L.attempts ? Percent(L.winRate()) : "-") << " | " << L.deaths << " | " << L.notCleared << " | ";
        // Both branches must fill the same four cells (median, range, mean loss, greatest loss),
        // or the row no longer fits the twelve columns of the header.
        if (L.blasts > 0)
            o << MedianText(L.eggsMedian) << " | " << L.eggsMin << "-" << L.eggsMax << " | "
              << Fixed(L.runUpLossMean, 2) << " | " << L.runUpLossMax;
        else
            o << "- | - | - | -";
        o << " | " << (L.startEggsMean >= 0 ? Fixed(L.startEggsMean, 1) : "-") << " |\n";
    }
    o << "\n## Seeds\n\n| seed | castles played | won | highest level | highest castle | run |\n"
         "|---|---|---|---|---|---|\n";
    for (const SeedRow& r : s.seeds)
        o << "| " << r.seed << " | " << r.played << " | " << r.won << " | " << r.highestLevel << " | "
          << r.highestCastle << " | " << (r.finished ? "complete" : "FAILED: " + r.error) << " |\n";

    // The curve's targets.
    o << "\n## Targets\n\n";
    auto verdict = [](bool ok) { return ok ? "met" : "NOT MET"; };
    {
        bool ok = true;
        std::string rates;
        for (const LevelRow& L : s.levels) {
            if (L.level > kEasyLevels) break;
            // Attempts of all seeds count here, without the Judged test, and a level nobody tried
            // fails the target.
            ok = ok && L.attempts > 0 && L.winRate() >= kEasyRate;
            rates += (rates.empty() ? "" : ", ") + std::string("level ") + std::to_string(L.level) + " " +
                     Percent(L.winRate());
        }
        // The loop sees just the levels that exist. If the bot got no further than level 2, both
        // may pass, yet the target covers three levels and is not met.
        if (s.levels.size() < static_cast<std::size_t>(kEasyLevels)) ok = false;
        o << "- Levels 1-" << kEasyLevels << " at least " << Percent(kEasyRate)
          << " per attempt: " << verdict(ok) << " (" << (rates.empty() ? "not reached" : rates) << ")\n";
    }
    {
        std::string low, unjudged;
        for (const LevelRow& L : s.levels) {
            // Levels reached by too few seeds are listed apart and do not affect the verdict,
            // which depends on low being empty.
            if (!Judged(L, seeds)) {
                unjudged += (unjudged.empty() ? "" : ", ") + std::to_string(L.level);
                continue;
            }
            if (L.winRate() < kLeastRate)
                low += (low.empty() ? "" : ", ") + std::string("level ") + std::to_string(L.level) + " " +
                       Percent(L.winRate());
        }
        o << "- Every level reached at least " << Percent(kLeastRate) << ": " << verdict(low.empty())
          << (low.empty() ? "" : " (" + low + ")") << "\n";
        // A comma in the list means more than one level, which selects the plural.
        if (!unjudged.empty())
            o << "  (not judged, reached by fewer than half of the seeds: level"
              << (unjudged.find(',') != std::string::npos ? "s " : " ") << unjudged << ")\n";
    }
    {
        std::string drops;
        // Starts at 1 because each level is compared with its predecessor. Both must be judged, so
        // a rate resting on few seeds cannot trigger a drop. After 80% the limit is 40%: a level
        // at 39% is listed, one at exactly 40% is not.
        for (std::size_t i = 1; i < s.levels.size(); ++i) {
            const LevelRow &a = s.levels[i - 1], &b = s.levels[i];
            if (Judged(a, seeds) && Judged(b, seeds) && b.winRate() < kMostDrop * a.winRate())
                drops += (drops.empty() ? "" : ", ") + std::string("level ") + std::to_string(b.level) + " " +
                         Percent(b.winRate()) + " after " + Percent(a.winRate());
        }
        o << "- No level under half the win rate of the level before it: " << verdict(drops.empty())
          << (drops.empty() ? "" : " (" + drops + ")") << "\n";
    }
    {
        // Reaching a level means having an attempt there, won or not. The comparison is strict: 5
        // of 10 seeds do not meet it (10 > 10 is false), 6 do.
        std::size_t reached = 0;
        for (const SeedRow& r : s.seeds)
            if (r.highestLevel >= kLevelToReach) ++reached;
        o << "- Level " << kLevelToReach << " reached on most seeds: " << verdict(2 * reached > seeds) << " ("
          << reached << " of " << seeds << ")\n";
    }
    return o.str();
}

// SVG paints in document order, so the sequence of the blocks decides what lies on top: grid,
// target lines, bars, egg whiskers, the median line and then its dots.
std::string Svg(const Summary& s, const RunInfo& info) {
    // Plot area in pixels; levels spread along x, win rate 0-100% on the left axis, eggs on the right.
    const double W = 760, H = 460, left = 64, right = 696, top = 56, bottom = 350;
    // At least one slot, so that an empty summary does not divide by zero below.
    const std::size_t n = std::max<std::size_t>(s.levels.size(), 1);
    // Starting at 5 keeps the right axis usable, and yEggs from dividing by zero, when no run got
    // to the blast.
    int eggTop = 5;
    for (const LevelRow& L : s.levels)
        if (L.blasts > 0) eggTop = std::max(eggTop, L.eggsMax);
    // Rounds up to a multiple of 5 by integer division: 12 becomes 16 / 5 * 5 = 15, and 15 stays
    // 15.
    eggTop = (eggTop + 4) / 5 * 5;
    const double slot = (right - left) / static_cast<double>(n);
    // The middle of a level's slot. With 8 levels a slot is 632 / 8 = 79 pixels wide, so level 1
    // is centred at 64 + 39.5 = 103.5.
    auto cx = [&](std::size_t i) { return left + slot * (static_cast<double>(i) + 0.5); };
    // SVG's y grows downwards, so the value is subtracted from the bottom: a rate of 0.5 lies at
    // 350 - 294 * 0.5 = 203.
    auto yRate = [&](double r) { return bottom - (bottom - top) * r; };
    auto yEggs = [&](double e) { return bottom - (bottom - top) * e / eggTop; };
    // The colours tie the data to the axes: bars and left axis share one, egg marks and right axis
    // the other.
    const std::string rateColour = "#3b82c4", eggColour = "#e07b22", gridColour = "#d8dde3";

    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H
      << "\" viewBox=\"0 0 " << W << " " << H
      << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n";
    o << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    o << "<text x=\"" << W / 2 << "\" y=\"24\" text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\">"
      << "Win rate per attempt and eggs at the blast, by level</text>\n";
    o << "<text x=\"" << W / 2 << "\" y=\"42\" text-anchor=\"middle\" fill=\"#555\">" << s.seeds.size()
      << " seeds x " << info.frames << " frames, "
      << XmlEscape(info.content.empty() ? "built-in content" : info.content) << "</text>\n";
    // Grid and the left axis (win rate).
    for (int p = 0; p <= 100; p += 20) {
        const double y = yRate(p / 100.0);
        o << "<line x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << right << "\" y2=\"" << y
          << "\" stroke=\"" << gridColour << "\"/>\n";
        o << "<text x=\"" << left - 6 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\" fill=\"" << rateColour
          << "\">" << p << "%</text>\n";
    }
    // The targets: the easy levels' rate and the least rate of any level.
    for (double t : {kEasyRate, kLeastRate}) {
        const double y = yRate(t);
        o << "<line x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << right << "\" y2=\"" << y
          << "\" stroke=\"" << rateColour << "\" stroke-dasharray=\"5 4\" stroke-opacity=\"0.6\"/>\n";
    }
    // Right axis (eggs).
    for (int e = 0; e <= eggTop; e += std::max(1, eggTop / 5)) {
        // Since eggTop is a multiple of 5, there are six labels, for 15 eggs 0, 3, 6, 9, 12 and
        // 15. They fall on the same heights as the 20% grid lines, so one grid serves both axes.
        const double y = yEggs(e);
        o << "<text x=\"" << right + 6 << "\" y=\"" << y + 4 << "\" fill=\"" << eggColour << "\">" << e
          << "</text>\n";
    }
    o << "<text transform=\"translate(18 " << (top + bottom) / 2
      << ") rotate(-90)\" text-anchor=\"middle\" fill=\"" << rateColour << "\">win rate per attempt</text>\n";
    o << "<text transform=\"translate(" << W - 14 << " " << (top + bottom) / 2
      << ") rotate(90)\" text-anchor=\"middle\" fill=\"" << eggColour << "\">eggs at the blast</text>\n";
    // Bars: the win rate, with attempts under each level's number.
    for (std::size_t i = 0; i < s.levels.size(); ++i) {
        const LevelRow& L = s.levels[i];
        // The bar takes 56% of its slot, which leaves a gap to its neighbours at whatever number
        // of levels.
        const double x = cx(i), w = slot * 0.56;
        if (L.attempts > 0) {
            const double y = yRate(L.winRate());
            // Levels too few seeds reached are drawn pale: their rate rests on a few attempts.
            const bool judged = Judged(L, s.seeds.size());
            // An SVG rectangle is placed by its top edge, so it starts at the rate's height and
            // reaches down to the axis. At 0% the height is 0 and the label alone shows.
            o << "<rect x=\"" << x - w / 2 << "\" y=\"" << y << "\" width=\"" << w << "\" height=\""
              << bottom - y << "\" fill=\"" << rateColour << "\" fill-opacity=\""
              << (judged ? "0.75" : "0.25") << "\"><title>level " << L.level << ": " << L.wins << " of "
              << L.attempts << " won</title></rect>\n";
            o << "<text x=\"" << x << "\" y=\"" << y - 4
              << "\" text-anchor=\"middle\" font-size=\"10\" fill=\"" << rateColour << "\">"
              << Percent(L.winRate()) << "</text>\n";
        }
        // The level's number and its attempts are drawn even without a bar, so a gap in the chart
        // can be told from a missing level.
        o << "<text x=\"" << x << "\" y=\"" << bottom + 16 << "\" text-anchor=\"middle\">" << L.level
          << "</text>\n";
        o << "<text x=\"" << x << "\" y=\"" << bottom + 30
          << "\" text-anchor=\"middle\" font-size=\"9\" fill=\"#777\">" << L.attempts << "</text>\n";
    }
    o << "<text x=\"" << (left + right) / 2 << "\" y=\"" << bottom + 48
      << "\" text-anchor=\"middle\">level (attempts under each)</text>\n";
    // Eggs: the range as a whisker, the median as a dot, the medians joined.
    std::string path;
    // Levels without a blast have no egg figures and are skipped; the line then runs straight from
    // the level before the gap to the one after it.
    for (std::size_t i = 0; i < s.levels.size(); ++i) {
        const LevelRow& L = s.levels[i];
        if (L.blasts == 0) continue;
        const double x = cx(i);
        o << "<line x1=\"" << x << "\" y1=\"" << yEggs(L.eggsMin) << "\" x2=\"" << x << "\" y2=\""
          << yEggs(L.eggsMax) << "\" stroke=\"" << eggColour << "\" stroke-width=\"2\"/>\n";
        // Short caps, 10 pixels wide, mark both ends. When least and most are equal they coincide,
        // and the whisker has no length.
        for (int e : {L.eggsMin, L.eggsMax})
            o << "<line x1=\"" << x - 5 << "\" y1=\"" << yEggs(e) << "\" x2=\"" << x + 5 << "\" y2=\""
              << yEggs(e) << "\" stroke=\"" << eggColour << "\" stroke-width=\"2\"/>\n";
        // The first point moves the pen (M) and later ones draw a line to it (L), so a single
        // level gives a path with nothing to see but its dot.
        path += (path.empty() ? "M" : " L") + Fixed(x, 1) + " " + Fixed(yEggs(L.eggsMedian), 1);
    }
    if (!path.empty())
        o << "<path d=\"" << path << "\" fill=\"none\" stroke=\"" << eggColour << "\" stroke-width=\"2\"/>\n";
    // A loop of its own, because the dots must come after the joined line to lie on top of it.
    for (std::size_t i = 0; i < s.levels.size(); ++i) {
        const LevelRow& L = s.levels[i];
        if (L.blasts == 0) continue;
        o << "<circle cx=\"" << cx(i) << "\" cy=\"" << yEggs(L.eggsMedian) << "\" r=\"4.5\" fill=\""
          << eggColour << "\" stroke=\"#fff\"><title>level " << L.level << ": median "
          << MedianText(L.eggsMedian) << " eggs (" << L.eggsMin << "-" << L.eggsMax << ")</title></circle>\n";
    }
    // Axes and the legend.
    o << "<line x1=\"" << left << "\" y1=\"" << bottom << "\" x2=\"" << right << "\" y2=\"" << bottom
      << "\" stroke=\"#333\"/>\n";
    // The legend: one line each, under the axis's title.
    const double ly = H - 32;
    // ly is the text's baseline, 460 - 32 = 428. The swatch starts 9 pixels higher to stand level
    // with the letters; the second row follows 20 pixels below, still inside the picture.
    o << "<rect x=\"" << left << "\" y=\"" << ly - 9 << "\" width=\"14\" height=\"10\" fill=\"" << rateColour
      << "\" fill-opacity=\"0.75\"/><text x=\"" << left + 20 << "\" y=\"" << ly
      << "\">win rate (dashed: " << Percent(kEasyRate) << ", " << Percent(kLeastRate)
      << "; pale: under half the seeds)</text>\n";
    const double ey = ly + 20;
    o << "<line x1=\"" << left - 3 << "\" y1=\"" << ey - 4 << "\" x2=\"" << left + 17 << "\" y2=\"" << ey - 4
      << "\" stroke=\"" << eggColour << "\" stroke-width=\"2\"/><circle cx=\"" << left + 7 << "\" cy=\""
      << ey - 4 << "\" r=\"4\" fill=\"" << eggColour << "\"/><text x=\"" << left + 20 << "\" y=\"" << ey
      << "\">eggs at the blast: median, least to most</text>\n";
    o << "</svg>\n";
    return o.str();
}

} // namespace app::balance
