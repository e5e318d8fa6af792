#pragma once
// SDL text input, and with it the input method, is on only while an edit field takes text:
// the field holds it each frame, and it goes off at the first frame end nobody held it, so
// typing elsewhere (in battle) never opens an input method. Window thread only.

namespace platform {

// Turns text input on (when off) and keeps it on through the current frame.
void HoldTextInput();
// Ends a frame: text input goes off unless it was held since the last frame end.
void EndTextInputFrame();
bool IsTextInputOn();
// Drops the input method's composition; text input stays as it is.
void CancelComposition();

}  // namespace platform
