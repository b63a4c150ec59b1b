#include "platform/render/gl/UiMotion.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UIElement.h"

#include <algorithm>
#include <cmath>

namespace fx {

namespace {

constexpr float kPi = 3.14159265f;
// A press or a changed number: up to 1.15 and back in 0.15 s.
constexpr float kPopSeconds = 0.15f, kPopScale = 0.15f;
// A refusal: a sideways shake of 12 canvas units at 14 Hz that dies out in 0.4 s.
constexpr float kShakeSeconds = 0.4f, kShakeUnits = 12.0f, kShakeHz = 14.0f;
// A count-up waits for its card to pop in, then runs from 0 in 0.5 s to 1 s (longer for more).
constexpr float kCountDelay = 0.3f;
float CountSeconds(std::int64_t value) {
    return std::clamp(0.5f + float(value) / 400.0f, 0.5f, 1.0f);
}
// Ticks at most this often, climbing in pitch as the count goes.
constexpr float kTickEvery = 0.045f;
// Coins of a buy: this many, this far apart.
constexpr int kCoinsPerBuy = 7;
constexpr float kCoinGap = 0.045f;
// Confetti: pieces per burst, gravity and drag (canvas units).
constexpr int kConfettiPieces = 90;
constexpr float kGravity = 1300.0f, kDrag = 1.6f;
// Bright, opaque colours (RGBA packed as ImGui's IM_COL32: A B G R from high to low).
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (b << 16) | (g << 8) | r;
}
constexpr std::uint32_t kConfettiColors[] = {Rgb(255, 60, 90),  Rgb(255, 200, 0),  Rgb(40, 190, 255),
                                             Rgb(110, 230, 70), Rgb(185, 95, 255), Rgb(255, 140, 20)};

float EaseOutCubic(float u) {
    const float v = 1 - u;
    return 1 - v * v * v;
}

/// The pop's scale at `t` seconds: a fast rise to the top by a third, an easy fall back.
float PopScale(float t) {
    const float u = std::clamp(t / kPopSeconds, 0.0f, 1.0f);
    const float up = u < 1.0f / 3.0f ? EaseOutCubic(u * 3) : 1 - EaseOutCubic((u - 1.0f / 3.0f) * 1.5f) * 1.0f;
    return 1 + kPopScale * up;
}

/// A small generator of its own: the effects never draw on the game's random source.
struct Lcg {
    std::uint32_t s;
    float Next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

Vec2 Centre(Vec4 r) {
    return Vec2(r.x + r.z / 2, r.y + r.w / 2);
}

} // namespace

void UiMotion::BeginFrame(float dt, AudioBackend* audio, float canvasScale) {
    dt_ = std::clamp(dt, 0.0f, 0.1f);
    audio_ = audio;
    cs_ = canvasScale;
    tallies_.clear();
    for (auto& [id, s] : states_) {
        s.drawn = false;
        if (s.popT >= 0) s.popT = s.popT + dt_ > kPopSeconds ? -1 : s.popT + dt_;
        if (s.shakeT >= 0) s.shakeT = s.shakeT + dt_ > kShakeSeconds ? -1 : s.shakeT + dt_;
        if (s.countT > -1) s.countT += dt_;
        s.tallyT += dt_;
    }
}

UiMotion::Place UiMotion::PlaceOf(const GameObject& o, const UIElement& e, Vec4 laid, const Place& parent,
                                  bool& dim) {
    State& s = states_[o.id()];
    const UILook& look = e.look;
    if (look.pops != s.pops) s.popT = 0;
    if (look.shakes != s.shakes) s.shakeT = 0;
    if (look.bursts != s.bursts) s.burstWaiting = true;
    if (look.countUps != s.countUps) s.countT = -kCountDelay;
    if (look.tallies != s.tallies) {
        s.tallyT = -kCountDelay;
        s.tallyValue = look.tally;
        s.lastShown = -1;
    }
    const bool newFlight = look.coinFlights != s.flights;
    s.pops = look.pops;
    s.shakes = look.shakes;
    s.bursts = look.bursts;
    s.countUps = look.countUps;
    s.tallies = look.tallies;
    s.flights = look.coinFlights;

    float k = 1;
    Vec2 d(0, 0);
    if (s.popT >= 0) k = PopScale(s.popT);
    if (s.shakeT >= 0) {
        const float u = s.shakeT / kShakeSeconds;
        d.x = kShakeUnits * cs_ * std::sin(2 * kPi * kShakeHz * s.shakeT) * (1 - u) * (1 - u);
    }
    const Vec2 c = Centre(laid);
    Place own;
    own.a = parent.a * k;
    own.b = Vec2(parent.a * (c.x * (1 - k) + d.x) + parent.b.x, parent.a * (c.y * (1 - k) + d.y) + parent.b.y);
    const Vec4 drawnRect = own.Apply(laid);
    dim = dim || look.greyed;

    if (newFlight) {
        // From where the counter was drawn to this element's centre, a curve over the top.
        auto from = look.coinsFrom ? states_.find(look.coinsFrom.get()->id()) : states_.end();
        if (from != states_.end()) {
            Lcg r{look.coinFlights * 2654435761u};
            const Vec2 a = Centre(from->second.rect), b = Centre(drawnRect);
            for (int i = 0; i < kCoinsPerBuy; ++i) {
                Coin coin;
                coin.from = a + Vec2(r.Range(-12, 12), r.Range(-8, 8)) * cs_;
                coin.to = b + Vec2(r.Range(-14, 14), r.Range(-10, 10)) * cs_;
                coin.bend = (coin.from + coin.to) * 0.5f + Vec2(r.Range(-90, 40), r.Range(-170, -110)) * cs_;
                coin.t = -kCoinGap * float(i);
                coins_.push_back(coin);
            }
        }
    }
    // Confetti once the card has stopped growing (it pops in over a few frames).
    if (s.burstWaiting && drawnRect.z > 1 && std::abs(drawnRect.z - s.lastWidth) < 0.5f) {
        s.burstWaiting = false;
        Burst(drawnRect, look.bursts * 97u + 13u);
    }
    if (s.tallyT > -1e8f && s.tallyValue > 0) {
        // The coin tally across the element's lower part, counting once the card is up.
        const float dur = CountSeconds(s.tallyValue);
        const float u = std::clamp(s.tallyT / dur, 0.0f, 1.0f);
        const auto shown = std::int64_t(std::floor(double(s.tallyValue) * double(EaseOutCubic(u)) + 1e-6));
        if (s.tallyT >= 0 && shown != s.lastShown) {
            if (audio_ && shown < s.tallyValue && s.tallyT - s.lastTick >= kTickEvery) {
                audio_->PlayClip("countTick", 0.55f, 1.0f + 0.35f * u);
                s.lastTick = s.tallyT;
            }
            if (shown == s.tallyValue && audio_) audio_->PlayClip("countDone", 0.8f, 1.0f);
            s.lastShown = shown;
        }
        Tally t;
        t.band = Vec4(drawnRect.x + drawnRect.z * 0.12f, drawnRect.y + drawnRect.w * 0.795f, drawnRect.z * 0.76f,
                      drawnRect.w * 0.125f);
        t.text = std::to_string(std::max<std::int64_t>(0, shown));
        t.text.insert(t.text.begin(), '+');
        const float after = s.tallyT - dur; // the end pop, like a button's, a little bigger
        t.scale = after >= 0 && after < kPopSeconds * 1.5f ? 1 + (PopScale(after / 1.5f) - 1) * 1.4f : 1;
        if (s.tallyT >= 0) tallies_.push_back(t);
    }
    s.rect = drawnRect;
    s.lastWidth = drawnRect.z;
    s.drawn = true;
    return own;
}

bool UiMotion::CountingText(const GameObject& o, const std::string& text, std::string& out) const {
    auto it = states_.find(o.id());
    if (it == states_.end() || it->second.countT <= -1) return false;
    // The last run of digits is the number.
    const std::size_t end = text.find_last_of("0123456789");
    if (end == std::string::npos) return false;
    std::size_t begin = end;
    while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9')
        --begin;
    if (end - begin > 15) return false;
    const std::int64_t value = std::stoll(text.substr(begin, end - begin + 1));
    const float dur = CountSeconds(value / 4);
    const float t = it->second.countT;
    if (t >= dur) return false;
    const float u = std::clamp(t / dur, 0.0f, 1.0f);
    const auto shown = std::int64_t(std::floor(double(value) * double(EaseOutCubic(u)) + 1e-6));
    out = text.substr(0, begin) + std::to_string(shown) + text.substr(end + 1);
    return true;
}

void UiMotion::Burst(Vec4 r, std::uint32_t seed) {
    Lcg g{seed};
    for (int i = 0; i < kConfettiPieces; ++i) {
        Piece p;
        // From two points near the card's top corners, up and inwards, and a few from the middle.
        const float side = i % 3 == 0 ? 0.0f : (i % 3 == 1 ? -1.0f : 1.0f);
        p.p = Vec2(r.x + r.z * (0.5f + 0.36f * side), r.y + r.w * 0.2f);
        const float ang = (-90.0f - side * g.Range(10, 40) + g.Range(-18, 18)) * kPi / 180.0f;
        const float speed = g.Range(520, 950) * cs_;
        p.v = Vec2(std::cos(ang) * speed, std::sin(ang) * speed);
        p.angle = g.Range(0, 2 * kPi);
        p.spin = g.Range(-9, 9);
        p.flutter = g.Range(5, 11);
        p.life = g.Range(1.4f, 2.2f);
        p.size = g.Range(10, 16) * cs_;
        p.color = kConfettiColors[i % std::size(kConfettiColors)];
        confetti_.push_back(p);
    }
}

void UiMotion::EndFrame() {
    // An element off the screen forgets its tally and count: a card shown again starts plain. Its
    // counters stay, so that showing it again replays nothing.
    for (auto& [id, s] : states_)
        if (!s.drawn) {
            s.tallyT = -1e9f;
            s.countT = -1;
        }
    for (Coin& c : coins_)
        c.t += dt_;
    coins_.erase(std::remove_if(coins_.begin(), coins_.end(), [](const Coin& c) { return c.t >= c.seconds; }),
                 coins_.end());
    for (Piece& p : confetti_) {
        p.age += dt_;
        p.v.y += kGravity * cs_ * dt_;
        p.v -= p.v * std::min(1.0f, kDrag * dt_);
        p.p += p.v * dt_;
        p.angle += p.spin * dt_;
    }
    confetti_.erase(std::remove_if(confetti_.begin(), confetti_.end(), [](const Piece& p) { return p.age >= p.life; }),
                    confetti_.end());
}

} // namespace fx
