#pragma once
// The PC speaker: one square-wave tone at a time. tone() and off() are called
// on the thread that feeds the note detector, so implementations must not
// block, allocate or wait for a device.
namespace reviv {

class Speaker {
public:
    virtual ~Speaker() = default;
    // Plays a continuous square wave of `hz` until retuned or switched off.
    virtual void tone(unsigned hz) = 0;
    virtual void off() = 0;
};

}  // namespace reviv
