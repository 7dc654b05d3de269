#pragma once
// What the session tells the program around it (the main window, the
// command-line converter, the live mode): what happened, as events; the
// messages for the user; and work the session wants done on its own thread.
// The host says what it does about an event, never the other way round.
//
// Threads: the session's thread is the thread that created it (the window's
// GUI thread, the converter's main thread). Events and messages marked
// "any thread" may arrive from the capture thread, the conversion worker or
// the player's thread: a window forwards them with a queued call and never
// blocks in them.
#include <cstdint>
#include <string_view>

namespace reviv {

enum class SessionEvent : uint8_t {
    // Something Session::state() shows changed: the transport, recording,
    // the device lists and selections, the boxes, the capture status.
    // Session's thread.
    StateChanged,
    // The analysis values changed as a whole (a settings file, a harmonic
    // model file): show them anew. Session's thread.
    AnalysisChanged,
    // Auto Tune moved the tune position (Session::tunePosition). Session's thread.
    TuneMoved,
    // The spectrum display's picture or status changed. Any thread.
    SpectrumChanged,
    // The keyboard display's keys changed. Any thread.
    KeyboardChanged,
    // A conversion started (session's thread), made progress (the worker,
    // thousands of times a second: publish, do not draw) or ended (the worker;
    // Session::conversionEnded takes the result on the session's thread).
    ConversionStarted,
    ConversionProgress,
    ConversionEnded,
    // The close asked for during a conversion can go on now that it ended. Worker.
    ConversionEndedForClose,
    // Capture runs again, or the output is open again, after a failure:
    // messages about that device are out of date. Session's thread.
    CaptureRecovered,
    OutputRecovered,
};

// What a message for the user is about: live capture, the MIDI output, or
// anything else (a file, a setting).
enum class MessageTopic : uint8_t { General, Capture, Output };

// Work from another thread that the session does on its own: the host hands
// it to Session::run on the session's thread.
struct SessionTask {
    enum class Kind : uint8_t {
        RefreshDevices,         // capture devices may have come or gone
        CaptureLost,            // the capture device stopped working
        PlayerMessage,          // the player's message `value`
        ArmedRecordingStarted,  // the first note started an armed recording (Session::takeReports)
        TuneMoved,              // Auto Tune proposes tune position `value` (Session::takeReports)
    };
    Kind kind;
    int64_t value = 0;
};

class SessionHost {
public:
    virtual ~SessionHost() = default;

    // A message for the user (an error box with the stop icon): `cause`, when
    // not empty, is a line of its own under it (the file and the decoder's
    // reason, what the sound server answered). Any thread.
    virtual void showMessage(std::string_view text, std::string_view cause) = 0;
    // A remark that is no error: what a decoder said about a file it still
    // read to its end. Any thread. A host may leave it out.
    virtual void showNotice(std::string_view text) { (void)text; }
    // The same, about a device: a host that can may withdraw it when the
    // session reports the device's recovery (CaptureRecovered,
    // OutputRecovered). Any thread.
    virtual void showDeviceMessage(MessageTopic topic, std::string_view text, std::string_view cause) {
        (void)topic;
        showMessage(text, cause);
    }
    // What happened; see SessionEvent for the thread of each.
    virtual void sessionEvent(SessionEvent) {}
    // Hands `task` to Session::run on the session's thread, later. Any
    // thread but the detector's while it holds its lock (that one's reports
    // wait for Session::takeReports): queue and return at once. A host
    // without devices that raise tasks may leave them undone.
    virtual void post(const SessionTask&) {}
};

}  // namespace reviv
