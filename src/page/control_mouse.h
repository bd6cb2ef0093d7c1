// Resizing a placed control (a video, an embedded program, a picture button,
// a floating frame) with the handles around it, headless. The editor selects
// a control with a click; the handles of a selected control whose size can
// change are enabled, the others are drawn disabled and take no drag.
//
//   ControlMouse m(video);                     // video.selected, 200 x 130
//   m.Press(MouseButton::Left, 200, 130);      // handle 4
//   m.Move(250, 160, 0);                       // band 0,0 - 250,160
//   m.Release();                               // video.Resize(250, 160)
#pragma once

#include <cstdint>

#include "page/placed_controls.h"

namespace ovik {

class ControlMouse {
public:
    explicit ControlMouse(TMyyControl& control) : control_(control) {}

    // Whether (x, y) (0, 0 is the control's top left) belongs to the control:
    // inside it, or on a handle of a selected one.
    static bool Hits(const TMyyControl& control, int32_t x, int32_t y);
    // The handle under (x, y) that a drag would take, or 0: only a selected
    // control of an editable page whose handles are enabled has them.
    static int HandleAt(const TMyyControl& control, int32_t x, int32_t y);

    // True when the press begins a resize.
    bool Press(MouseButton b, int32_t x, int32_t y);
    void Move(int32_t x, int32_t y, uint8_t modifiers);
    // Ends the drag; true when the control took a new size.
    bool Release();

    int Handle() const { return drag_.handle; }
    bool BandShown() const { return active_; }
    PixelRect Band() const { return drag_.band; }

private:
    TMyyControl& control_;
    HandleDrag drag_;
    bool active_ = false;
};

}  // namespace ovik
