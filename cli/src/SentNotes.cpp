#include "cli/SentNotes.h"

namespace reviv::cli {

namespace {

// A port of the real system whose note messages are also kept.
class KeptPort final : public MidiOutPort {
public:
    KeptPort(std::unique_ptr<MidiOutPort> port, SentNotes& notes) : port_(std::move(port)), notes_(notes) {}
    void sendShort(uint32_t word) override {
        port_->sendShort(word);
        const uint32_t kind = word & 0xF0;
        if (kind == 0x80 || kind == 0x90) notes_.keep(word);
    }
    void sendLong(const uint8_t* bytes, size_t count) override { port_->sendLong(bytes, count); }
    void reset() override { port_->reset(); }

private:
    std::unique_ptr<MidiOutPort> port_;
    SentNotes& notes_;
};

}  // namespace

SentNotes::SentNotes(MidiOutSystem& out) : out_(out) {
    for (size_t i = 0; i < Capacity; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
}

MidiOutResult SentNotes::open(int deviceId, std::unique_ptr<MidiOutPort>& port) {
    std::unique_ptr<MidiOutPort> real;
    const MidiOutResult result = out_.open(deviceId, real);
    if (result == MidiOutResult::Ok) port = std::make_unique<KeptPort>(std::move(real), *this);
    return result;
}

// A bounded queue of cells with sequence numbers: a sender claims a cell by
// moving the enqueue position on, fills it and publishes it through its
// sequence; the reader takes cells in order once they are published.
void SentNotes::keep(uint32_t word) noexcept {
    const auto now = std::chrono::steady_clock::now();
    size_t position = enqueue_.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = cells_[position & (Capacity - 1)];
        const size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const auto difference = static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
        if (difference == 0) {
            if (enqueue_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                cell.note = SentNote{word, now};
                cell.sequence.store(position + 1, std::memory_order_release);
                return;
            }
        } else if (difference < 0) {
            return;  // full: the terminal has fallen behind
        } else {
            position = enqueue_.load(std::memory_order_relaxed);
        }
    }
}

bool SentNotes::take(SentNote& note) noexcept {
    const size_t position = dequeue_.load(std::memory_order_relaxed);
    Cell& cell = cells_[position & (Capacity - 1)];
    const size_t sequence = cell.sequence.load(std::memory_order_acquire);
    if (static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position + 1) < 0) return false;
    note = cell.note;
    cell.sequence.store(position + Capacity, std::memory_order_release);
    dequeue_.store(position + 1, std::memory_order_relaxed);
    return true;
}

}  // namespace reviv::cli
