// The system beep (`NSBeep`, `NSSound.beep()`).
#pragma once

namespace sipo {

class Sound {
  public:
    virtual ~Sound() = default;
    virtual void beep() = 0;
};

}  // namespace sipo
