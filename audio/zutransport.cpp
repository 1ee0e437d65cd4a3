/*
 * Moves the playhead and tells the registered tasks about it. User actions arrive as value changes
 * in valueChanged, which calls start, stop, locate, wind and the setters; a timer tick reads the
 * clock, carries out requests that other threads left in atomics, and writes position and lamps
 * back into the values. Those writes go through setOwnValue, whose m_locating flag keeps
 * valueChanged from acting on them. Offline rendering begins with startAt and moves by advance,
 * while tick does nothing until stopAndRewind. Stored settings are read first and take full effect
 * in applyStoredState.
 */
#include "audio/zutransport.h"

#include "audio/izutransporttask.h"
#include "audio/zuclock.h"
#include "framework/qguivalue.h"
#include "framework/zuapplicationbase.h"

#include <QGuiApplication>
#include <QSignalBlocker>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kNodeName = QStringLiteral("ZuTransport");

// Seconds between the clock's stream time and the start when the caller passes a negative delay.
constexpr double kDefaultStartDelay = 0.1;
// Following a host: a start runs this far ahead of the host's position, and
// a standing host moves the transport only when they differ by more.
constexpr double kHostStartLead = 0.25;
constexpr double kHostLocateThreshold = 0.00001;
constexpr double kWindStep = 0.5;
// Measured against m_milliseconds, which counts timer ticks rather than real time.
constexpr qint64 kWindIntervalMs = 100;
constexpr double kDisplayStep = 0.02;
constexpr double kMinTempo = 1.0;
constexpr double kMaxTempo = 300.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kQuarterDenominator = 4.0;
// Above this a number no longer fits an integer time-signature field.
constexpr double kMaxTimeSignatureNumber = 256.0;
constexpr int kWideBeatDenominator = 10;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinuteInt = 60;
constexpr int kWideHours = 10;

// GUI thread only.
ZuTransport::ModifierQuery s_modifierQuery = nullptr;

// A query set through setModifierQuery takes the place of asking the platform.
Qt::KeyboardModifiers heldModifiers()
{
    return s_modifierQuery ? s_modifierQuery() : QGuiApplication::queryKeyboardModifiers();
}

struct ValueSpec {
    const char* name;
    int id;
    double start;
};

// The constructor creates one value per row, with the last column as its start value.
const ValueSpec kValues[] = {
    {"Play", ZuTransport::PlayId, 0},
    {"Stop", ZuTransport::StopId, 1},
    {"Record", ZuTransport::RecordId, 0},
    {"Wind", ZuTransport::WindId, 0},
    {"Rewind", ZuTransport::RewindId, 0},
    {"Seconds", ZuTransport::SecondsId, 0},
    {"Position", ZuTransport::PositionId, 0},
    {"Time", ZuTransport::TimeId, 0},
    {"Cycle", ZuTransport::CycleId, 0},
    {"RTZ", ZuTransport::RtzId, 0},
    {"Marker1", ZuTransport::Marker1Id, 8},
    {"Marker2", ZuTransport::Marker2Id, 16},
    {"Marker3", ZuTransport::Marker3Id, 24},
    {"Marker4", ZuTransport::Marker4Id, 32},
    {"GotoMarker1", ZuTransport::GotoMarker1Id, 0},
    {"GotoMarker2", ZuTransport::GotoMarker2Id, 0},
    {"GotoMarker3", ZuTransport::GotoMarker3Id, 0},
    {"GotoMarker4", ZuTransport::GotoMarker4Id, 0},
    {"Tempo", ZuTransport::TempoId, 120},
    {"Quantize", ZuTransport::QuantizeId, 1},
    {"QuantizeEnabled", ZuTransport::QuantizeEnabledId, 1},
    {"TimeSignatureNumerator", ZuTransport::TimeSignatureNumeratorId, 4},
    {"TimeSignatureDenominator", ZuTransport::TimeSignatureDenominatorId, 4},
    {"AutoScroll", ZuTransport::AutoScrollId, 1},
    {"Stationary", ZuTransport::StationaryId, 0},
    {"SyncToHost", ZuTransport::SyncToHostId, 0},
    {"SendMTC", ZuTransport::SendMtcId, 0},
    {"LocateLastStart", ZuTransport::LocateLastStartId, 0},
};

// Attributes on the project's element.
const QString kPositionAttribute = QStringLiteral("positionSeconds");
const QString kTempoAttribute = QStringLiteral("tempo");
const QString kCycleAttribute = QStringLiteral("cycleState");
const QString kMarkerAttributes[ZuTransport::kMarkerCount] = {
    QStringLiteral("marker1Seconds"), QStringLiteral("marker2Seconds"),
    QStringLiteral("marker3Seconds"), QStringLiteral("marker4Seconds")};
const QString kNumeratorAttribute = QStringLiteral("timeSignatureNumerator");
const QString kDenominatorAttribute = QStringLiteral("timeSignatureDenominator");
const QString kAutoScrollAttribute = QStringLiteral("autoScroll");
const QString kStationaryAttribute = QStringLiteral("stationary");
const QString kSyncToHostAttribute = QStringLiteral("syncToHost");
const QString kSendMtcAttribute = QStringLiteral("sendMTC");
// Fallbacks for a project without marker attributes; the start values in kValues are 8, 16, 24 and
// 32 instead.
constexpr double kReadMarkerDefaults[ZuTransport::kMarkerCount] = {0, 8, 16, 32};

// A process-wide guard against re-entering one operation.
class ReentryGuard
{
public:
    // m_entered takes the flag's state before the body sets it. A nested guard therefore finds
    // true, reports not entered, and leaves the flag for the outer guard to clear.
    explicit ReentryGuard(bool& flag)
        : m_flag(flag)
        , m_entered(!flag)
    {
        m_flag = true;
    }
    ~ReentryGuard()
    {
        if (m_entered)
            m_flag = false;
    }
    bool entered() const { return m_entered; }

private:
    bool& m_flag;
    bool m_entered;
};

// One flag per operation: a locate may call stop, and that stop may ask for a locate, but the
// inner locate returns at once, so the two cannot recurse.
bool s_inStart = false;
bool s_inStop = false;
bool s_inLocate = false;
bool s_inSetRecording = false;

// Sets a flag for a scope and puts back what it was.
class FlagScope
{
public:
    // Restoring the earlier state instead of false lets scopes nest: a setOwnValue inside a locate
    // leaves m_locating set for the rest of that locate.
    explicit FlagScope(bool& flag)
        : m_flag(flag)
        , m_previous(flag)
    {
        m_flag = true;
    }
    ~FlagScope() { m_flag = m_previous; }

private:
    bool& m_flag;
    bool m_previous;
};

bool validTimeSignatureNumber(double x)
{
    return std::isfinite(x) && x >= 1.0 && x <= kMaxTimeSignatureNumber;
}

// Integer part for text fields; out-of-range numbers saturate instead of
// overflowing the conversion.
qint64 wholePart(double x)
{
    // NaN and both infinities give 0. Other numbers are cut towards zero, so 2.7 gives 2 and -2.7
    // gives -2.
    if (!std::isfinite(x))
        return 0;
    // Just below the largest qint64, about 9.22e18, so the cast stays defined.
    constexpr double kLimit = 9.0e18;
    return qint64(std::clamp(x, -kLimit, kLimit));
}

} // namespace

ZuTransport::ZuTransport(ZuNode* parent)
    : ZuSingleton<ZuTransport, ZuNode>(kNodeName, parent)
    , ZuValueContainer(this)
{
    ZuNodeBase::setName(kNodeName);
    for (const ValueSpec& spec : kValues)
        addValue(QString::fromLatin1(spec.name), spec.id, spec.start, true, false);
    QGuiValue* time = value(TimeId);
    // The edit signals bracket a drag of the time slider; in between, valueChanged moves the
    // display and leaves the playhead alone.
    connect(time, &QGuiValue::startEditSignal, this, &ZuTransport::startAdjustTime);
    connect(time, &QGuiValue::endEditSignal, this, &ZuTransport::endAdjustTime);
    m_clock = new ZuClock;
    m_timerId = startTimer(kTickMs, Qt::CoarseTimer);
}

ZuTransport::~ZuTransport()
{
    // stop returns early when another stop is under way in the process, so setRunning follows to
    // make sure this transport leaves the running count.
    stop();
    setRunning(false);
    if (m_timerId)
        killTimer(m_timerId);
    delete m_clock;
    m_clock = nullptr;
}

// --- Tasks and clock ---------------------------------------------------------

bool ZuTransport::addTask(IZuTransportTask* task)
{
    // Duplicates are not filtered: a task added twice is told twice and has to be removed twice.
    // The list does not own its tasks.
    m_tasks.append(task);
    return true;
}

void ZuTransport::removeTask(IZuTransportTask* task)
{
    m_tasks.removeOne(task);
}

// Over a copy: tasks may register or leave while they are told.
template <typename Call>
void ZuTransport::notifyTasks(Call call)
{
    // A task removed during the round is still in the copy and still called, so it has to stay
    // alive until the round ends.
    const QList<IZuTransportTask*> tasks = m_tasks;
    for (IZuTransportTask* task : tasks) {
        if (task)
            call(task);
    }
}

// Takes ownership and deletes the previous clock. Passing the current one must return early, or it
// would be deleted and then kept. Null is accepted; the users of m_clock test for it.
void ZuTransport::setClock(ZuClock* clock)
{
    if (clock == m_clock)
        return;
    delete m_clock;
    m_clock = clock;
    wakeTick();
}

ZuClock* ZuTransport::clock() const
{
    return m_clock;
}

// --- Playback ----------------------------------------------------------------

void ZuTransport::start(double delay)
{
    ReentryGuard guard(s_inStart);
    if (!guard.entered() || m_running)
        return;
    wakeTick();
    // Every task is asked before any state changes, so one refusal leaves the transport standing
    // and only puts the Play lamp back.
    const QList<IZuTransportTask*> tasks = m_tasks;
    for (IZuTransportTask* task : tasks) {
        if (task && !task->canStart(true)) {
            setOwnValue(PlayId, 0);
            return;
        }
    }
    // Cleared before endWinding, which would otherwise take the flag as an order to start playback
    // itself.
    m_resumeAfterWind = false;
    endWinding();
    setRunning(true);
    // The place stop returns to when LocateLastStart is on.
    m_lastStart = m_position;
    setOwnValue(PlayId, 1);
    setOwnValue(StopId, 0);
    // The cycle takes hold only when playback starts before the right locator. With locators 8 and
    // 16, a start at 20 plays on without looping.
    m_cycleArmed = valueOf(CycleId) > 0 && m_markers[1] > m_position;
    m_cycleOffset = 0;
    notifyTasks([](IZuTransportTask* t) { t->transportStarted(); });
    // The clock starts after the tasks have been told. At stream time 12.0 a delay of -1 gives
    // 12.1, while the delay of 0 used for a sync request gives 12.0.
    if (m_clock)
        m_clock->startRunning(m_clock->streamTime() + (delay < 0 ? kDefaultStartDelay : delay));
}

void ZuTransport::stop()
{
    ReentryGuard guard(s_inStop);
    if (!guard.entered() || !m_running)
        return;
    wakeTick();
    // A stop is final: without this, endWinding would resume the playback that the winding had
    // interrupted.
    m_resumeAfterWind = false;
    endWinding();
    setRunning(false);
    m_cycleArmed = false;
    m_cycleOffset = 0;
    setOwnValue(PlayId, 0);
    setOwnValue(StopId, 1);
    if (m_clock)
        m_clock->setTime(ZuClock::kFreeze);
    notifyTasks([](IZuTransportTask* t) { t->transportStopped(); });
    // Directly rather than through the value: a stop inside a locate would
    // otherwise leave the tasks recording with the lamp off.
    if (valueOf(RecordId) > 0)
        setRecording(false);
    // Inside a locate this call returns at once, so the target of that outer locate wins over the
    // last start.
    if (valueOf(LocateLastStartId) > 0)
        locate(m_lastStart);
}

// Also ends an offline render: m_offline is cleared here, and the ticks work again from then on.
void ZuTransport::stopAndRewind()
{
    stop();
    m_offline = false;
    locate(0);
}

void ZuTransport::locate(double seconds, bool force)
{
    if (!std::isfinite(seconds))
        return;
    ReentryGuard guard(s_inLocate);
    if (!guard.entered())
        return;
    // Done before the early return below, so even a locate to the current time disarms the cycle.
    m_cycleArmed = false;
    m_cycleOffset = 0;
    // Already there: nothing stops and no task is told. startAt passes force so that the tasks
    // hear the position in any case.
    if (m_clock && seconds == m_clock->time(-1) && !force)
        return;
    FlagScope locating(m_locating);
    wakeTick();
    // A locate that gets this far ends playback, so callers that want to go on remember m_running
    // beforehand and call start again. It must come before setTime, because stop sets the clock's
    // time too.
    stop();
    if (m_clock)
        m_clock->setTime(seconds);
    m_position = seconds;
    m_displayPosition = seconds;
    notifyTasks([seconds](IZuTransportTask* t) { t->positionChanged(seconds); });
}

void ZuTransport::setRecording(bool on)
{
    ReentryGuard guard(s_inSetRecording);
    if (!guard.entered())
        return;
    // Switching on needs the consent of every task; switching off asks nobody.
    if (on) {
        const QList<IZuTransportTask*> tasks = m_tasks;
        for (IZuTransportTask* task : tasks) {
            if (task && !task->canRecord())
                return;
        }
    }
    m_resumeAfterWind = false;
    endWinding();
    setOwnValue(RecordId, on ? 1 : 0);
    notifyTasks([on](IZuTransportTask* t) { t->recordChanged(on); });
}

// Any thread.
void ZuTransport::requestStop()
{
    // The flag is stored before the wake-up. restWhenQuiet works in the opposite order, so one of
    // the two sides notices the other.
    m_stopPending.store(true);
    wakeTick();
}

// Any thread.
void ZuTransport::requestLocate(double seconds)
{
    // A newer target replaces one not yet taken. Negative numbers mean no request, so a negative
    // target is never carried out.
    m_pendingLocate.store(seconds);
    wakeTick();
}

// Any thread.
void ZuTransport::setSyncPosition(double seconds)
{
    // Position first, flag second: a tick that sees the flag then also finds the position.
    m_syncPosition.store(seconds);
    m_syncPending.store(true);
    wakeTick();
}

// Any thread; one writer at a time (the host's audio thread).
void ZuTransport::requestHostState(const HostState& state)
{
    m_hostState.publish(state);
    m_hostPending.store(true);
    // Set before the first state can find the timer resting; from then on
    // it never rests, so no later block posts anything.
    if (!m_hostFed.exchange(true))
        wakeTick();
}

void ZuTransport::followHost(const HostState& host)
{
    if (valueOf(SyncToHostId) <= 0)
        return;
    if (int(m_numerator) != host.numerator || int(m_denominator) != host.denominator)
        setTimeSignature(host.numerator, host.denominator);
    // Set through the value, so that the change takes the same way through valueChanged and
    // setTempo as one made by the user.
    if (host.tempo > 0 && host.tempo != m_tempo)
        value(TempoId)->setValue(host.tempo);
    if (!m_running && host.playing)
        start();
    // A negative host position counts as none; time signature, tempo and start have been handled
    // by then.
    if (host.seconds < 0 || !m_clock)
        return;
    if (host.playing) {
        // Still standing means that the start above did not take. The same tick picks this request
        // up once followHost returns: for a host at 10.0 it locates to 10.25 and tries again.
        if (!m_running)
            setSyncPosition(host.seconds + kHostStartLead);
        m_clock->syncSamples(host.frames);
        return;
    }
    // The tick acts on the stop as soon as followHost returns and then ends, so a locate requested
    // below waits for the following tick.
    if (m_running)
        requestStop();
    if (std::fabs(m_position - host.seconds) > kHostLocateThreshold)
        requestLocate(host.seconds);
}

void ZuTransport::endWinding()
{
    if (m_winding) {
        // Cleared before start, which calls endWinding itself.
        m_winding = false;
        if (m_resumeAfterWind)
            start(-1);
    }
    setOwnValue(WindId, 0);
    setOwnValue(RewindId, 0);
}

void ZuTransport::wind(double step)
{
    // Read first, because the locate below stops playback.
    const bool wasRunning = m_running;
    m_windStep = step;
    m_nextWindStep = m_milliseconds + kWindIntervalMs;
    locate(std::max(0.0, m_position + step));
    // These are set after the locate, since the stop inside it clears both the resume flag and the
    // winding state. The first step is taken at once, the next after 100 ms of ticks; rewinding
    // from 0.3 ends at 0.
    m_resumeAfterWind = wasRunning;
    m_winding = true;
    setOwnValue(step > 0 ? WindId : RewindId, 1);
}

// --- Tempo, time signature, cycle ---------------------------------------------

void ZuTransport::setTempo(double beatsPerMinute)
{
    // NaN changes nothing and only puts the old tempo back into the value. Infinities are clamped
    // like other numbers.
    if (!std::isnan(beatsPerMinute)) {
        m_resumeAfterWind = false;
        endWinding();
        m_tempo = std::clamp(beatsPerMinute, kMinTempo, kMaxTempo);
        // At 120 beats per minute this gives 2 beats per second and a quarter note of 0.5 seconds.
        m_beatsPerSecond = m_tempo / kSecondsPerMinute;
        m_quarterSeconds = kSecondsPerMinute / m_tempo;
    }
    // Writes the clamped number back, so an entry of 500 turns into 300.
    setOwnValue(TempoId, m_tempo);
    if (!std::isnan(beatsPerMinute)) {
        const double tempo = m_tempo;
        notifyTasks([tempo](IZuTransportTask* t) { t->tempoChanged(tempo); });
    }
}

void ZuTransport::setTimeSignature(int numerator, int denominator)
{
    if (!validTimeSignatureNumber(numerator) || !validTimeSignatureNumber(denominator))
        return;
    // The two values change one after the other, so going from 4/4 to 6/8 passes through 6/4.
    if (valueOf(TimeSignatureNumeratorId) != numerator)
        value(TimeSignatureNumeratorId)->setValue(numerator);
    if (valueOf(TimeSignatureDenominatorId) != denominator)
        value(TimeSignatureDenominatorId)->setValue(denominator);
}

// A zero or broken number would divide bars by zero: the values go back.
void ZuTransport::timeSignatureValuesChanged()
{
    const double numerator = valueOf(TimeSignatureNumeratorId);
    const double denominator = valueOf(TimeSignatureDenominatorId);
    if (!validTimeSignatureNumber(numerator) || !validTimeSignatureNumber(denominator)) {
        // The members still hold the last valid pair.
        setOwnValue(TimeSignatureNumeratorId, m_numerator);
        setOwnValue(TimeSignatureDenominatorId, m_denominator);
        return;
    }
    m_numerator = numerator;
    m_denominator = denominator;
    notifyTasks([numerator, denominator](IZuTransportTask* t) {
        t->timeSignatureChanged(int(numerator), int(denominator));
    });
}

void ZuTransport::cycleUpdate()
{
    if (valueOf(SyncToHostId) > 0) {
        QGuiValue* cycle = value(CycleId);
        // Blocked signals keep this write from being announced as a new change of the cycle value.
        const QSignalBlocker blocker(cycle);
        cycle->setValue(0);
    }
    const bool on = valueOf(CycleId) > 0;
    if (on) {
        m_cycleArmed = m_position < m_markers[1];
    } else if (m_cycleArmed) {
        m_cycleArmed = false;
        // After a loop the linear position is ahead of the display. With locators 8 and 16,
        // position 20 and offset 8, the display shows 12; playback jumps there and goes on,
        // instead of leaping to 20.
        if (m_running && m_cycleOffset > 0) {
            locate(m_displayPosition);
            start(-1);
            return;
        }
    }
    m_cycleOffset = 0;
    const double left = m_markers[0];
    const double right = m_markers[1];
    notifyTasks([left, right, on](IZuTransportTask* t) { t->cycleChanged(left, right, on); });
}

// --- Values --------------------------------------------------------------------

QGuiValue* ZuTransport::value(ValueId id)
{
    return valueById(id);
}

double ZuTransport::valueOf(ValueId id) const
{
    // The container's lookup is not const, though it changes nothing.
    QGuiValue* v = const_cast<ZuTransport*>(this)->valueById(id);
    return v ? v->value() : 0.0;
}

void ZuTransport::setOwnValue(ValueId id, double x)
{
    FlagScope locating(m_locating);
    if (QGuiValue* v = valueById(id)) {
        // Compared before the write, as afterwards the two would match. The count tells
        // restWhenQuiet whether this tick changed anything; the negated equality also counts NaN
        // as a change.
        if (!(v->value() == x))
            ++m_ownChanges;
        v->setValue(x);
    }
}

void ZuTransport::valueChanged(QGuiValue* v)
{
    // Set during a locate and by setOwnValue, so changes made by the transport itself end here.
    if (m_locating || !v)
        return;
    // Lamps and the display follow a marker or any other change.
    wakeTick();
    const double x = v->value();
    const int id = v->id();
    switch (id) {
    case PlayId:
        if (x > 0) {
            start(-1);
        } else {
            m_resumeAfterWind = false;
            // Releasing Play while winding ends the winding without resuming.
            if (m_winding) {
                endWinding();
            } else {
                // Taken before stop. In a cycle the display is the place inside the loop, while
                // m_position runs on linearly, so the playhead is put where the user saw it.
                const double before = m_displayPosition;
                stop();
                if (valueOf(LocateLastStartId) <= 0)
                    locate(before);
            }
        }
        break;
    case StopId:
        // Stop keeps the shown place when running, goes to 0 when already standing, and during
        // winding merely ends it.
        if (x > 0) {
            m_resumeAfterWind = false;
            if (m_running) {
                const double display = m_displayPosition;
                stop();
                locate(display);
            } else if (!m_winding) {
                locate(0);
            }
            endWinding();
        } else if (!m_running) {
            // Stop cannot be switched off while nothing plays, so its lamp is lit again.
            setOwnValue(StopId, 1);
        }
        break;
    case RecordId:
        setRecording(x > 0);
        break;
    case WindId:
    case RewindId:
        // Releasing the button ends the winding, and playback resumes if it was running before.
        if (x > 0)
            wind(id == WindId ? kWindStep : -kWindStep);
        else if (m_winding)
            endWinding();
        break;
    case TimeId:
        if (m_updatingTime || !std::isfinite(x))
            break;
        // The value is a fraction of the project's length: 0.25 of 200 seconds is 50 seconds.
        m_adjustPosition = x * m_projectEndTime;
        if (m_adjusting) {
            updateDisplayValues();
        } else {
            const bool wasRunning = m_running;
            locate(m_adjustPosition);
            if (wasRunning)
                start(-1);
        }
        break;
    case CycleId:
        cycleUpdate();
        break;
    case RtzId:
        // The value doubles as a lamp that tick lights at position 0; there is nothing to do when
        // already there.
        if (x != 0 && m_position != 0) {
            const bool wasRunning = m_running;
            locate(0);
            if (wasRunning)
                start(-1);
        }
        break;
    case Marker1Id:
    case Marker2Id:
    case Marker3Id:
    case Marker4Id: {
        const int index = id - Marker1Id;
        if (!std::isfinite(x)) {
            setOwnValue(ValueId(id), m_markers[index]);
            break;
        }
        // Locators that meet or cross leave no loop, so the cycle goes off before the marker is
        // stored. With 8 and 16, moving the left one to 16 is enough.
        if ((index == 0 && x >= m_markers[1]) || (index == 1 && x <= m_markers[0]))
            setOwnValue(CycleId, 0);
        m_markers[index] = x;
        if (index < 2)
            cycleUpdate();
        break;
    }
    case GotoMarker1Id:
    case GotoMarker2Id:
    case GotoMarker3Id:
    case GotoMarker4Id: {
        if (x == 0)
            break;
        const int index = id - GotoMarker1Id;
        // With Shift held, the button stores the current position in the marker instead of jumping
        // to it.
        if (heldModifiers() & Qt::ShiftModifier) {
            value(ValueId(Marker1Id + index))->setValue(m_position);
        } else if (m_markers[index] != m_position) {
            const bool wasRunning = m_running;
            locate(m_markers[index]);
            if (wasRunning)
                start(-1);
        }
        break;
    }
    case TempoId:
        setTempo(x);
        break;
    case TimeSignatureNumeratorId:
    case TimeSignatureDenominatorId:
        timeSignatureValuesChanged();
        break;
    case SyncToHostId:
        // Host sync and MTC sending exclude each other. The write of 0 comes back here for the
        // other value and stops at its test, so the two do not go back and forth.
        if (x != 0)
            value(SendMtcId)->setValue(0);
        break;
    case SendMtcId:
        if (x != 0)
            value(SyncToHostId)->setValue(0);
        break;
    default:
        break;
    }
}

void ZuTransport::startAdjustTime(QGuiValue*)
{
    wakeTick();
    m_adjustPosition = m_position;
    m_adjusting = true;
}

void ZuTransport::endAdjustTime(QGuiValue*)
{
    // The drag moved only the display; the actual jump happens here, once, and playback resumes if
    // it was running.
    m_adjusting = false;
    const bool wasRunning = m_running;
    locate(m_adjustPosition);
    if (wasRunning)
        start(-1);
}

// --- Timer and offline rendering -------------------------------------------------

void ZuTransport::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        tick();
    else
        ZuNode::timerEvent(event);
}

void ZuTransport::tick()
{
    if (m_offline)
        return;
    m_ownChanges = 0;
    // The flag is cleared before the state is read, so a state published in between sets it again
    // and is not lost.
    if (m_hostPending.exchange(false))
        followHost(m_hostState.load());
    if (m_syncPending.exchange(false)) {
        const double target = m_syncPosition.exchange(-1.0);
        if (target >= 0)
            locate(target);
        // Without the usual 0.1 second delay, and also when the target was negative, in which case
        // playback starts from the current place.
        start(0);
        return;
    }
    // Returning here leaves a pending locate for the following tick, after the stop is complete.
    if (m_stopPending.exchange(false)) {
        stop();
        return;
    }
    const double target = m_pendingLocate.exchange(-1.0);
    if (target >= 0)
        locate(target);
    readClock();
    m_milliseconds += kTickMs;
    if (m_winding && m_milliseconds >= m_nextWindStep) {
        locate(std::max(0.0, m_position + m_windStep));
        // Counted from the due time rather than from now, so a late tick does not stretch the
        // following interval.
        m_nextWindStep += kWindIntervalMs;
    }
    // Read again because a winding step may have moved the clock since the first reading.
    readClock();

    double display = m_position;
    // The clock runs on linearly and only the display folds back. With locators 8 and 16, position
    // 16.01 raises the offset to 8 and shows 8.01.
    if (m_cycleArmed) {
        display = m_position - m_cycleOffset;
        if (display >= m_markers[1]) {
            const double loop = m_markers[1] - m_markers[0];
            if (loop > 0) {
                m_cycleOffset += loop;
                display -= loop;
            } else {
                m_cycleArmed = false;
                m_cycleOffset = 0;
                display = m_position;
            }
        }
    }
    m_displayPosition = display;
    updateDisplayValues();

    // These buttons serve as lamps; setOwnValue lights them without triggering their jump.
    setOwnValue(RtzId, m_position == 0 ? 1 : 0);
    for (int i = 0; i < kMarkerCount; ++i)
        setOwnValue(ValueId(GotoMarker1Id + i), m_position == m_markers[i] ? 1 : 0);
    restWhenQuiet(m_ownChanges);
}

bool ZuTransport::isTicking() const
{
    return m_timerId != 0;
}

bool ZuTransport::requestsPending() const
{
    return m_syncPending.load() || m_stopPending.load() || m_hostPending.load() || m_pendingLocate.load() >= 0;
}

void ZuTransport::restWhenQuiet(int changes)
{
    // A host's transport and a moving one keep the timer; so does a tick
    // that still changed what the panels show.
    if (changes > 0 || m_running || m_winding || m_adjusting || m_hostFed.load() || !m_timerId
        || ZuApplicationBase::applicationMode() != ZuApplicationBase::kModeStandAlone)
        return;
    killTimer(m_timerId);
    m_timerId = 0;
    // Published before requestsPending is asked. A request stored earlier is found by that check,
    // and a later one finds the resting flag and wakes the timer.
    m_tickResting.store(true);
    // A request that arrived while the timer was being stopped.
    if (requestsPending())
        wakeTick();
}

// Any thread.
void ZuTransport::wakeTick()
{
    // The exchange lets just one of several callers restart the timer, and costs little while the
    // timer is running.
    if (!m_tickResting.exchange(false))
        return;
    // Qt timers have to be started in the object's own thread, so other threads queue the call.
    if (QThread::currentThread() == thread())
        resumeTick();
    else
        QMetaObject::invokeMethod(this, &ZuTransport::resumeTick, Qt::QueuedConnection);
}

void ZuTransport::resumeTick()
{
    if (!m_timerId)
        m_timerId = startTimer(kTickMs, Qt::CoarseTimer);
}

void ZuTransport::readClock()
{
    if (m_clock)
        m_position = m_clock->time(-1);
}

void ZuTransport::updateDisplayValues()
{
    const double shown = m_adjusting ? m_adjustPosition : m_displayPosition;
    setOwnValue(SecondsId, shown);
    setOwnValue(PositionId, shown);
    // Marks the write to the time value as display, so that it is not taken for a jump.
    FlagScope updating(m_updatingTime);
    // Stays at 1 beyond the project's end, and is 0 when the project has no length.
    const double fraction = m_projectEndTime > 0 ? std::min(1.0, shown / m_projectEndTime) : 0.0;
    setOwnValue(TimeId, fraction);
}

void ZuTransport::startAt(double seconds)
{
    stop();
    // Forced, so the tasks get the position even if the clock already stands there.
    locate(seconds, true);
    m_offline = true;
    m_displayCountdown = 0;
    m_winding = false;
    setOwnValue(PlayId, 1);
    setOwnValue(StopId, 0);
    // Running without starting the clock or asking the tasks: advance sets the clock's time
    // itself.
    setRunning(true);
    notifyTasks([](IZuTransportTask* t) { t->transportStarted(); });
}

void ZuTransport::advance(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    m_position += seconds;
    if (m_clock)
        m_clock->setTime(m_position);
    m_displayCountdown -= seconds;
    if (m_displayCountdown > 0)
        return;
    // As many 20 ms display steps as the block covered, shown once.
    const double steps = std::floor(-m_displayCountdown / kDisplayStep) + 1;
    m_displayCountdown += steps * kDisplayStep;
    m_milliseconds += wholePart(steps) * kTickMs;
    m_displayPosition = m_position;
    updateDisplayValues();
}

void ZuTransport::setProjectEndTime(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    wakeTick();
    m_projectEndTime = seconds;
    // The same position is now a different fraction of the project, so the time value is
    // recomputed.
    updateDisplayValues();
    emit projectEndTimeChanged();
}

// --- State ---------------------------------------------------------------------

bool ZuTransport::isRunning() const
{
    return m_running;
}

namespace {
std::atomic<int> s_runningTransports{0};
}

bool ZuTransport::anyRunning()
{
    return s_runningTransports.load() > 0;
}

void ZuTransport::setRunning(bool running)
{
    // The process-wide count moves only when the state really flips, so repeated calls cannot skew
    // it.
    if (m_running.exchange(running) != running)
        s_runningTransports.fetch_add(running ? 1 : -1);
}

void ZuTransport::setModifierQuery(ModifierQuery query)
{
    s_modifierQuery = query;
}

bool ZuTransport::isOffline() const
{
    return m_offline;
}

bool ZuTransport::isWinding() const
{
    return m_winding;
}

double ZuTransport::position() const
{
    return m_position;
}

double ZuTransport::displayPosition() const
{
    return m_displayPosition;
}

double ZuTransport::projectEndTime() const
{
    return m_projectEndTime;
}

double ZuTransport::tempo() const
{
    return m_tempo;
}

double ZuTransport::numerator() const
{
    return m_numerator;
}

double ZuTransport::denominator() const
{
    return m_denominator;
}

double ZuTransport::marker(int number) const
{
    // Markers are numbered from 1; other numbers give 0.
    return number >= 1 && number <= kMarkerCount ? m_markers[number - 1] : 0.0;
}

// --- Musical time --------------------------------------------------------------

double ZuTransport::quarterNotesPerBar() const
{
    if (m_denominator == kQuarterDenominator)
        return m_numerator;
    // A 6/8 bar holds 6 * 4 / 8 = 3 quarter notes.
    return m_numerator * kQuarterDenominator / m_denominator;
}

double ZuTransport::beatSeconds() const
{
    return m_quarterSeconds * kQuarterDenominator / m_denominator;
}

double ZuTransport::quantizeGrid() const
{
    // The quantize value is in bars: 0.25 in 4/4 at 120 beats per minute gives a grid of 0.5
    // seconds.
    return valueOf(QuantizeId) * quarterNotesPerBar() * m_quarterSeconds;
}

double ZuTransport::quantizeTime(double seconds) const
{
    if (!(valueOf(QuantizeEnabledId) > 0))
        return seconds;
    const double grid = quantizeGrid();
    // A grid of 0 or less has no points to snap to.
    if (!(grid > 0) || !std::isfinite(grid) || !std::isfinite(seconds))
        return seconds;
    // With a grid of 2, 5.3 lies between 4 and 6 and goes to 6; an exact middle such as 5 goes
    // down to 4. Negative times end at 0.
    const double remainder = std::fmod(seconds, grid);
    const double lower = std::max(0.0, seconds - remainder);
    const double upper = lower + grid;
    return upper - seconds < seconds - lower ? upper : lower;
}

qint64 ZuTransport::samplePosition() const
{
    if (!m_clock)
        return 0;
    // Seconds summed block by block fall a hair short of whole frames: the
    // playback path's rounding keeps the count on the rendered frame.
    if (m_offline)
        return wholePart(m_clock->sampleRate() * m_position + kFrameRounding);
    return m_clock->clockSamplePosition();
}

QString ZuTransport::timeToText(double seconds, bool bars, bool shortForm, bool compact) const
{
    const QChar zero(QLatin1Char('0'));
    const QChar blank(QLatin1Char(' '));
    const bool negative = seconds < 0;
    if (bars) {
        const double q = m_beatsPerSecond;
        const double perBar = quarterNotesPerBar();
        // At 120 in 4/4, 5.3 seconds are 10.6 quarters: two full bars and 2.6 quarters, shown as
        // 0003.3.3. The fields count from 1, and the middle one counts quarter notes.
        const qint64 bar = wholePart(q * seconds / perBar);
        const double quarter = std::max(0.0, q * std::fabs(seconds) - double(bar) * perBar);
        const qint64 beat = wholePart(quarter + 1);
        const qint64 sixteenth = 1 + wholePart(4 * (quarter - std::floor(quarter)));
        const int beatWidth = m_denominator >= kWideBeatDenominator ? 2 : 1;
        if (!shortForm) {
            if (negative)
                return QStringLiteral("-%1.%2.%3").arg(bar + 1, 3, 10, zero).arg(beat, beatWidth, 10, blank).arg(sixteenth, 1, 10, blank);
            return QStringLiteral("%1.%2.%3").arg(bar + 1, 4, 10, zero).arg(beat, beatWidth, 10, blank).arg(sixteenth, 1, 10, blank);
        }
        if (negative)
            return QStringLiteral("-%1.%2").arg(bar + 1, 3, 10, blank).arg(beat, beatWidth, 10, blank);
        return QStringLiteral("%1.%2").arg(bar + 1, compact ? 0 : 4, 10, blank).arg(beat, beatWidth, 10, blank);
    }
    // 3725.5 seconds give 01:02:05:50; the last field is hundredths, cut rather than rounded.
    const double a = std::fabs(seconds);
    const qint64 whole = wholePart(a);
    const qint64 hours = whole / kSecondsPerHour;
    const qint64 minutes = (whole / kSecondsPerMinuteInt) % kSecondsPerMinuteInt;
    const qint64 secs = whole % kSecondsPerMinuteInt;
    const qint64 hundredths = wholePart(100 * (a - std::floor(a)));
    if (!negative) {
        if (shortForm)
            return QStringLiteral("%1:%2:%3").arg(hours, 2, 10, zero).arg(minutes, 2, 10, zero).arg(secs, 2, 10, zero);
        return QStringLiteral("%1:%2:%3:%4").arg(hours, 2, 10, zero).arg(minutes, 2, 10, zero).arg(secs, 2, 10, zero).arg(hundredths, 2, 10, zero);
    }
    // The minus sign takes the place of one hour digit. From ten hours on, the hours no longer fit
    // and an exclamation mark stands for them.
    if (hours < kWideHours) {
        if (shortForm)
            return QStringLiteral("-%1:%2:%3").arg(hours, 1, 10, zero).arg(minutes, 2, 10, zero).arg(secs, 2, 10, zero);
        return QStringLiteral("-%1:%2:%3:%4").arg(hours, 1, 10, zero).arg(minutes, 2, 10, zero).arg(secs, 2, 10, zero).arg(hundredths, 2, 10, zero);
    }
    if (shortForm)
        return QStringLiteral("-!:%1:%2").arg(minutes, 2, 10, zero).arg(secs, 2, 10, zero);
    return QStringLiteral("-!:%1:%2:%3").arg(minutes, 2, 10, zero).arg(secs, 2, 10, zero).arg(hundredths, 2, 10, zero);
}

// --- Persistence -------------------------------------------------------------------

ZuTransport::Attributes ZuTransport::readAttributes(const QDomElement& properties) const
{
    // Text that is no finite number counts as missing.
    const auto read = [&](const QString& name, double fallback) {
        const double x = readDoubleAttribute(properties, name, fallback);
        return std::isfinite(x) ? x : fallback;
    };
    const Attributes defaults;
    Attributes a;
    a.position = read(kPositionAttribute, defaults.position);
    a.tempo = read(kTempoAttribute, defaults.tempo);
    a.cycle = read(kCycleAttribute, defaults.cycle);
    for (int i = 0; i < kMarkerCount; ++i)
        a.markers[i] = read(kMarkerAttributes[i], kReadMarkerDefaults[i]);
    a.numerator = read(kNumeratorAttribute, defaults.numerator);
    a.denominator = read(kDenominatorAttribute, defaults.denominator);
    // A number outside 1 to 256 is replaced on its own; the other one is kept.
    if (!validTimeSignatureNumber(a.numerator))
        a.numerator = defaults.numerator;
    if (!validTimeSignatureNumber(a.denominator))
        a.denominator = defaults.denominator;
    a.autoScroll = read(kAutoScrollAttribute, defaults.autoScroll);
    a.stationary = read(kStationaryAttribute, defaults.stationary);
    a.syncToHost = read(kSyncToHostAttribute, defaults.syncToHost);
    a.sendMtc = read(kSendMtcAttribute, defaults.sendMtc);
    return a;
}

void ZuTransport::writeAttributes(QDomElement& properties, const Attributes& a)
{
    // Shortest exact text: times read back as the same seconds.
    const auto write = [&](const QString& name, double x) {
        writeDoubleAttribute(properties, name, x, kExactDecimals);
    };
    write(kPositionAttribute, a.position);
    write(kTempoAttribute, a.tempo);
    write(kCycleAttribute, a.cycle);
    for (int i = 0; i < kMarkerCount; ++i)
        write(kMarkerAttributes[i], a.markers[i]);
    write(kNumeratorAttribute, a.numerator);
    write(kDenominatorAttribute, a.denominator);
    write(kAutoScrollAttribute, a.autoScroll);
    write(kStationaryAttribute, a.stationary);
    write(kSyncToHostAttribute, a.syncToHost);
    write(kSendMtcAttribute, a.sendMtc);
}

ZuTransport::Attributes ZuTransport::attributes() const
{
    Attributes a;
    // The linear position, not the display's place inside a cycle.
    a.position = m_position;
    a.tempo = valueOf(TempoId);
    a.cycle = valueOf(CycleId);
    for (int i = 0; i < kMarkerCount; ++i)
        a.markers[i] = valueOf(ValueId(Marker1Id + i));
    a.numerator = valueOf(TimeSignatureNumeratorId);
    a.denominator = valueOf(TimeSignatureDenominatorId);
    a.autoScroll = valueOf(AutoScrollId);
    a.stationary = valueOf(StationaryId);
    a.syncToHost = valueOf(SyncToHostId);
    a.sendMtc = valueOf(SendMtcId);
    return a;
}

void ZuTransport::applyAttributes(const Attributes& attributes)
{
    // Only the four switches below take effect now; tempo, markers, cycle, time signature and
    // position wait for applyStoredState. If both sync switches are on, SendMTC comes last and
    // turns SyncToHost off.
    m_stored = attributes;
    value(AutoScrollId)->setValue(attributes.autoScroll);
    value(StationaryId)->setValue(attributes.stationary);
    value(SyncToHostId)->setValue(attributes.syncToHost);
    value(SendMtcId)->setValue(attributes.sendMtc);
}

bool ZuTransport::writeProperties(QDomElement&, QDomElement& properties)
{
    writeAttributes(properties, attributes());
    return true;
}

bool ZuTransport::readProperties(const QDomElement&, const QDomElement& properties)
{
    applyAttributes(readAttributes(properties));
    return true;
}

bool ZuTransport::writeValues(QDomElement& element, QDomElement& properties)
{
    return writeProperties(element, properties);
}

bool ZuTransport::readValues(const QDomElement& element, const QDomElement& properties)
{
    return readProperties(element, properties);
}

// The cycle comes after the markers: a stored right locator beyond the
// current one would otherwise switch the stored cycle off.
void ZuTransport::applyStoredState()
{
    // Works on a copy, so reactions to the values set below cannot alter what is still to be
    // applied.
    const Attributes stored = m_stored;
    value(TempoId)->setValue(stored.tempo);
    for (int i = 0; i < kMarkerCount; ++i)
        value(ValueId(Marker1Id + i))->setValue(stored.markers[i]);
    value(CycleId)->setValue(stored.cycle);
    value(TimeSignatureNumeratorId)->setValue(stored.numerator);
    value(TimeSignatureDenominatorId)->setValue(stored.denominator);
    // Comes last, as a change of the cycle value can itself move the playhead.
    locate(stored.position);
}

bool ZuTransport::checkCondition(const QString&)
{
    return true;
}
