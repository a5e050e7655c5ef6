/*
 * Time, sleeps and random draws go through two process-wide slots. Each slot is a function-local
 * static shared_ptr, created on first use and holding the system implementation. Clock(), Now(),
 * Sleep(), GetTickCount() and the Random functions read their slot again on every call, so a
 * replacement installed by SetClock, ScopedClock or SetRandomGenerator applies to every later
 * call. Passing null to either setter puts the default back. ScopedClock puts back the clock that
 * was installed when it was built, so overlapping scopes must end in reverse order.
 */
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include <QDateTime>
#include <QRandomGenerator>
#include <QThread>
#include <chrono>
#include <cmath>

namespace rtl {

TDateTime SystemClock::Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

void SystemClock::Sleep(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// steady_clock counts from an unspecified epoch, so only differences between two readings mean
// anything.
quint64 SystemClock::TickCount()
{
    using namespace std::chrono;
    return static_cast<quint64>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void FixedClock::Advance(int milliseconds)
{
    // Zero or negative amounts change nothing, so Sleep(0) moves neither the moment, the ticks nor
    // the slept total.
    if (milliseconds <= 0)
        return;
    m_now = IncMilliSecond(m_now, milliseconds);
    m_ticks += static_cast<quint64>(milliseconds);
    m_slept += milliseconds;
}

namespace {
std::shared_ptr<IClock> &ClockSlot()
{
    static std::shared_ptr<IClock> clock = std::make_shared<SystemClock>();
    return clock;
}

class DefaultRandom : public IRandom
{
public:
    int Next(int range) override
    {
        // bounded(range) yields 0 to range-1, matching the IRandom contract.
        return range <= 0 ? 0 : static_cast<int>(m_gen.bounded(static_cast<quint32>(range)));
    }
    double NextDouble() override { return m_gen.generateDouble(); }
    void Reseed() { m_gen.seed(QRandomGenerator::system()->generate()); }

private:
    QRandomGenerator m_gen{QRandomGenerator::system()->generate()};
};

std::shared_ptr<IRandom> &RandomSlot()
{
    static std::shared_ptr<IRandom> generator = std::make_shared<DefaultRandom>();
    return generator;
}
} // namespace

IClock &Clock()
{
    return *ClockSlot();
}

void SetClock(std::shared_ptr<IClock> clock)
{
    ClockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

// The previous clock is copied here, before SetClock replaces the slot, so the destructor can
// reinstall it.
ScopedClock::ScopedClock(std::shared_ptr<IClock> clock) : m_previous(ClockSlot())
{
    SetClock(std::move(clock));
}

ScopedClock::~ScopedClock()
{
    ClockSlot() = m_previous;
}

TDateTime Now() { return Clock().Now(); }
TDateTime Date() { return DateOf(Clock().Now()); }
TDateTime Time() { return TimeOf(Clock().Now()); }
void Sleep(int milliseconds) { Clock().Sleep(milliseconds); }
quint64 GetTickCount() { return Clock().TickCount(); }

int SequenceRandom::Next(int range)
{
    if (range <= 0)
        return 0;
    // With value 0.37 and range 10 this gives trunc(3.7) = 3. A value of 1.0 or more would give
    // range or above, so the next line clamps it to range-1.
    const int r = static_cast<int>(std::trunc(NextDouble() * range));
    return r >= range ? range - 1 : r;
}

double SequenceRandom::NextDouble()
{
    // An empty sequence returns 0 and does not advance the position.
    if (m_values.empty())
        return 0;
    // The position wraps around: with values {0.2, 0.7}, the third draw returns 0.2 again.
    const double v = m_values[m_pos % m_values.size()];
    ++m_pos;
    return v;
}

IRandom &RandomGenerator() { return *RandomSlot(); }

void SetRandomGenerator(std::shared_ptr<IRandom> generator)
{
    RandomSlot() = generator ? std::move(generator) : std::make_shared<DefaultRandom>();
}

int Random(int range) { return RandomGenerator().Next(range); }
double Random() { return RandomGenerator().NextDouble(); }

void Randomize()
{
    // Only the default generator is reseeded. An installed SequenceRandom or other generator keeps
    // its sequence.
    if (auto *def = dynamic_cast<DefaultRandom *>(RandomSlot().get()))
        def->Reseed();
}

} // namespace rtl
