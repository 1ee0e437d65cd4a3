/*
 * Links the program to other clients' MIDI ports through the ALSA sequencer. The constructor opens
 * the sequencer, lists the peers once and starts a reader thread; from then on an id is an index
 * into one of the two lists. Opening an id makes an own port joined to that peer, and the maps in
 * State tie the port to its handle. Outgoing bytes become one event, sent at once; incoming events
 * are drained, decoded and mapped under the lock, then delivered after it is released. The
 * destructor closes the ports and joins the reader before it frees the sequencer.
 */
#include "platform/zumidialsaports.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr char kSequencerName[] = "default";
// Our port for an input is written to by the peer, one for an output read.
constexpr unsigned kInputPortCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr unsigned kOutputPortCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kOwnPortType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
// Large enough for any short message; longer ones are not passed on.
constexpr long kCodecBytes = 16;
constexpr int kShortMessageMax = 3;
constexpr std::uint8_t kFirstStatus = 0x80;

// A port of ours, named after the peer and connected to it; -1 on failure.
// Under the sequencer lock.
int connectedOwnPort(snd_seq_t* seq, const QString& name, int client, int port, bool fromPeer)
{
    const int own = snd_seq_create_simple_port(seq, name.toUtf8().constData(),
                                               fromPeer ? kInputPortCaps : kOutputPortCaps, kOwnPortType);
    if (own < 0)
        return -1;
    const int connected = fromPeer ? snd_seq_connect_from(seq, own, client, port) : snd_seq_connect_to(seq, own, client, port);
    if (connected < 0) {
        // A port without its connection would stay visible to other clients, so it is deleted
        // before failure is reported.
        snd_seq_delete_simple_port(seq, own);
        return -1;
    }
    return own;
}

// The name of peer id of a list; kBadId outside it.
template <typename Peers>
int peerName(const Peers& peers, int id, QString* name)
{
    if (id < 0 || id >= peers.size())
        return ZuMidiPorts::kBadId;
    // A null name is allowed: the call then only tells whether the id exists.
    if (name)
        *name = peers[id].name;
    return ZuMidiPorts::kOk;
}

} // namespace

// Shared by the calling threads and the reader. The peer lists are filled before the reader starts
// and stay unchanged after that, so they are read without the lock; the maps and codecs need it.
struct ZuMidiAlsaPorts::State
{
    // A port of another client.
    struct Peer
    {
        int client = 0;
        int port = 0;
        QString name;
    };

    // Every sequencer call holds it; the reader polls without it.
    std::mutex mutex;
    snd_seq_t* seq = nullptr;
    snd_midi_event_t* decoder = nullptr;
    snd_midi_event_t* encoder = nullptr;
    int clientId = -1;
    QVector<Peer> inputs;
    QVector<Peer> outputs;
    // Lets the reader find the handle from an event's destination port; outputs have no entry
    // here.
    QHash<int, Handle> inputByOwnPort;
    // Holds inputs and outputs together, so a handle must be unique across both kinds.
    QHash<Handle, int> ownPortOf;
    int stopFd = -1;
    std::thread reader;
};

ZuMidiAlsaPorts::ZuMidiAlsaPorts()
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    // Non-blocking mode is what ends the drain loop in run: reading an empty queue returns an
    // error there instead of waiting with the lock held.
    if (snd_seq_open(&s.seq, kSequencerName, SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
        s.seq = nullptr;
        return;
    }
    snd_seq_set_client_name(s.seq, kClientName);
    s.clientId = snd_seq_client_id(s.seq);
    if (snd_midi_event_new(kCodecBytes, &s.decoder) < 0 || snd_midi_event_new(kCodecBytes, &s.encoder) < 0) {
        // The encoder is made last, so at most the decoder exists here. Resetting both pointers to
        // null keeps the destructor from freeing them again and makes hasSequencer answer false.
        if (s.decoder)
            snd_midi_event_free(s.decoder);
        s.decoder = nullptr;
        snd_seq_close(s.seq);
        s.seq = nullptr;
        return;
    }
    // Turns running status off. Otherwise a second 90 3C 40 could come out of the decoder as 3C
    // 40, and run would drop it for lacking a status byte.
    snd_midi_event_no_status(s.decoder, 1);
    findPorts();
    // The reader polls without a timeout, so this descriptor is the means to wake it for stopping.
    // The thread starts last, once the codecs and lists it relies on are ready.
    s.stopFd = eventfd(0, EFD_CLOEXEC);
    if (s.stopFd >= 0)
        s.reader = std::thread([this] { run(); });
}

ZuMidiAlsaPorts::~ZuMidiAlsaPorts()
{
    State& s = *m_state;
    // Runs while the sequencer is open and this class's overrides can still be called; from the
    // base destructor they no longer could.
    closeAll();
    if (s.reader.joinable()) {
        const std::uint64_t one = 1;
        // An eventfd takes exactly eight bytes per write. A write interrupted by a signal is
        // repeated, as the join below would otherwise wait for a reader that was never woken.
        while (write(s.stopFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        s.reader.join();
    }
    if (s.stopFd >= 0)
        close(s.stopFd);
    if (s.decoder)
        snd_midi_event_free(s.decoder);
    if (s.encoder)
        snd_midi_event_free(s.encoder);
    if (s.seq)
        snd_seq_close(s.seq);
}

bool ZuMidiAlsaPorts::hasSequencer() const
{
    return m_state->seq != nullptr;
}

int ZuMidiAlsaPorts::clientId() const
{
    return m_state->clientId;
}

void ZuMidiAlsaPorts::findPorts()
{
    State& s = *m_state;
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    if (snd_seq_client_info_malloc(&client) < 0)
        return;
    if (snd_seq_port_info_malloc(&port) < 0) {
        snd_seq_client_info_free(client);
        return;
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    // The queries look for the next number above the one set, so -1 makes the search begin at 0,
    // for clients here and for ports below.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(s.seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        if (id == s.clientId || id == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(s.seq, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            if (caps & SND_SEQ_PORT_CAP_NO_EXPORT)
                continue;
            const State::Peer peer{id, snd_seq_port_info_get_port(port),
                            QString::fromUtf8(snd_seq_port_info_get_name(port))};
            // Directions swap: a port that can be read from is an input for us. Both bits must be
            // set, so a port with READ but without SUBS_READ is left out, while one with all four
            // bits lands in both lists.
            if ((caps & kOutputPortCaps) == kOutputPortCaps)
                s.inputs.append(peer);
            if ((caps & kInputPortCaps) == kInputPortCaps)
                s.outputs.append(peer);
        }
    }
    snd_seq_port_info_free(port);
    snd_seq_client_info_free(client);
}

int ZuMidiAlsaPorts::inputCount()
{
    return m_state->inputs.size();
}

int ZuMidiAlsaPorts::inputName(int id, QString* name)
{
    return peerName(m_state->inputs, id, name);
}

int ZuMidiAlsaPorts::outputCount()
{
    return m_state->outputs.size();
}

int ZuMidiAlsaPorts::outputName(int id, QString* name)
{
    return peerName(m_state->outputs, id, name);
}

bool ZuMidiAlsaPorts::connectInput(int id, Handle input)
{
    State& s = *m_state;
    const State::Peer& peer = s.inputs[id];
    std::lock_guard<std::mutex> lock(s.mutex);
    // The id must already be in range, as it is not checked here. The lock is held until both maps
    // are filled, so the reader cannot look up the new port before its handle is known.
    const int own = connectedOwnPort(s.seq, peer.name, peer.client, peer.port, true);
    if (own < 0)
        return false;
    s.inputByOwnPort.insert(own, input);
    s.ownPortOf.insert(input, own);
    return true;
}

void ZuMidiAlsaPorts::disconnectInput(Handle input)
{
    State& s = *m_state;
    std::lock_guard<std::mutex> lock(s.mutex);
    // Both entries and the port go under one lock, so the reader sees the input either whole or
    // gone. Deleting the port also ends its subscription.
    const int own = s.ownPortOf.take(input);
    s.inputByOwnPort.remove(own);
    snd_seq_delete_simple_port(s.seq, own);
}

bool ZuMidiAlsaPorts::connectOutput(int id, Handle output)
{
    State& s = *m_state;
    const State::Peer& peer = s.outputs[id];
    std::lock_guard<std::mutex> lock(s.mutex);
    const int own = connectedOwnPort(s.seq, peer.name, peer.client, peer.port, false);
    if (own < 0)
        return false;
    s.ownPortOf.insert(output, own);
    return true;
}

bool ZuMidiAlsaPorts::writeOutput(Handle output, const std::uint8_t* bytes, int count)
{
    State& s = *m_state;
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.ownPortOf.constFind(output);
    if (it == s.ownPortOf.constEnd())
        return false;
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    // Discards a partial message or running status left by an earlier call, so each call stands
    // alone.
    snd_midi_event_reset_encode(s.encoder);
    // The encoder stops after one complete event and answers the bytes it used. Two three-byte
    // messages in one call give 3, not 6, and are refused; a lone 90 3C uses both bytes but yields
    // no event, and is refused too.
    if (snd_midi_event_encode(s.encoder, bytes, count, &event) != count || event.type == SND_SEQ_EVENT_NONE)
        return false;
    snd_seq_ev_set_source(&event, *it);
    // Addressed to the subscribers of our port, which connectOutput joined to the peer. Direct
    // means no queue or timestamp, and the direct output call skips the library's buffer, so no
    // drain is needed.
    snd_seq_ev_set_subs(&event);
    snd_seq_ev_set_direct(&event);
    return snd_seq_event_output_direct(s.seq, &event) >= 0;
}

void ZuMidiAlsaPorts::disconnectOutput(Handle output)
{
    State& s = *m_state;
    std::lock_guard<std::mutex> lock(s.mutex);
    snd_seq_delete_simple_port(s.seq, s.ownPortOf.take(output));
}

void ZuMidiAlsaPorts::run()
{
    State& s = *m_state;
    std::vector<pollfd> fds;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        const int count = snd_seq_poll_descriptors_count(s.seq, POLLIN);
        // Slot 0 is kept for the stop descriptor and the sequencer's follow: one sequencer
        // descriptor gives two entries. A negative count is taken as none.
        fds.resize(size_t(count > 0 ? count : 0) + 1);
        snd_seq_poll_descriptors(s.seq, fds.data() + 1, unsigned(fds.size() - 1), POLLIN);
    }
    fds[0] = pollfd{s.stopFd, POLLIN, 0};
    std::vector<std::pair<Handle, std::uint32_t>> arrived;
    for (;;) {
        if (poll(fds.data(), nfds_t(fds.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            return;
        arrived.clear();
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            snd_seq_event_t* event = nullptr;
            int left = 0;
            // Empties the input before polling again. -ENOSPC reports an overrun: events were
            // lost, but later ones can still be read, so the loop goes on; other errors, such as
            // the one for an empty queue, end it.
            while ((left = snd_seq_event_input(s.seq, &event)) >= 0 || left == -ENOSPC) {
                if (left == -ENOSPC || !event)
                    continue;
                const Handle input = s.inputByOwnPort.value(event->dest.port, kNoHandle);
                unsigned char bytes[kCodecBytes];
                const long count = snd_midi_event_decode(s.decoder, bytes, kCodecBytes, event);
                // The count is tested before bytes[0], which is unset when decoding failed. Events
                // that are not MIDI, long messages and the continuation pieces of a system
                // exclusive message, which begin below 0x80, are dropped.
                if (input == kNoHandle || count < 1 || count > kShortMessageMax || bytes[0] < kFirstStatus)
                    continue;
                arrived.emplace_back(input, packMessage(bytes, int(count)));
            }
        }
        // Done without the lock, since the mutex is not recursive and a receiver that writes or
        // closes a port would otherwise block itself. A handle may thus have been disconnected
        // since its message was collected.
        for (const auto& [input, message] : arrived)
            deliver(input, message);
    }
}
