#pragma once
// Time, sleeps and random numbers come through small injectable interfaces, so
// that tests can fix "now", make sleeps instantaneous and draw known numbers.
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <vector>

namespace rtl {

using TDateTime = double;

class IClock
{
public:
    virtual ~IClock() = default;
    virtual TDateTime Now() = 0;           // local date and time
    virtual void Sleep(int milliseconds) = 0;
    virtual quint64 TickCount() = 0;       // monotonic milliseconds
};

// The real clock (local time of the machine, real sleeps).
class SystemClock : public IClock
{
public:
    TDateTime Now() override;
    void Sleep(int milliseconds) override;
    quint64 TickCount() override;
};

// A clock for tests: Now() answers the set moment; Sleep() advances it
// (and the tick count) instead of waiting.
class FixedClock : public IClock
{
public:
    explicit FixedClock(TDateTime now) : m_now(now) {}
    void Set(TDateTime now) { m_now = now; }
    void Advance(int milliseconds);
    TDateTime Now() override { return m_now; }
    void Sleep(int milliseconds) override { Advance(milliseconds); }
    quint64 TickCount() override { return m_ticks; }
    int SleptMilliseconds() const { return m_slept; }

private:
    TDateTime m_now;
    quint64 m_ticks = 0;
    int m_slept = 0;
};

// The process clock (a SystemClock unless replaced). SetClock(nullptr)
// restores the system clock. Not thread-safe to swap while in use.
IClock &Clock();
void SetClock(std::shared_ptr<IClock> clock);

// Replaces the process clock for the lifetime of the object (tests).
class ScopedClock
{
public:
    explicit ScopedClock(std::shared_ptr<IClock> clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    std::shared_ptr<IClock> m_previous;
};

TDateTime Now();            // Clock().Now()
TDateTime Date();           // today, whole day
TDateTime Time();           // time of day part of Now()
void Sleep(int milliseconds);
quint64 GetTickCount();

// Random numbers (Delphi Random/Randomize). The default generator is seeded
// from the system; tests install a SequenceRandom.
class IRandom
{
public:
    virtual ~IRandom() = default;
    virtual int Next(int range) = 0;   // 0 <= r < range (0 when range <= 0)
    virtual double NextDouble() = 0;   // 0 <= r < 1
};

class SequenceRandom : public IRandom
{
public:
    explicit SequenceRandom(std::vector<double> values) : m_values(std::move(values)) {}
    // Each draw takes the next value (cycling); Next(range) = Trunc(value * range).
    int Next(int range) override;
    double NextDouble() override;

private:
    std::vector<double> m_values;
    size_t m_pos = 0;
};

IRandom &RandomGenerator();
void SetRandomGenerator(std::shared_ptr<IRandom> generator);  // nullptr = default
int Random(int range);
double Random();
void Randomize();

} // namespace rtl
