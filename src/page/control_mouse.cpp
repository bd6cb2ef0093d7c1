#include "page/control_mouse.h"

namespace ovik {

namespace {
PixelRect WholeOf(const TMyyControl& c) { return {0, 0, c.Width(), c.Height()}; }
}  // namespace

int ControlMouse::HandleAt(const TMyyControl& control, int32_t x, int32_t y) {
    auto& c = const_cast<TMyyControl&>(control);
    if (!c.selected || c.ReadOnly() || c.Inactive() || !c.HandlesEnabled()) return 0;
    return ResizeHandles::HandleAt(WholeOf(c), x, y);
}

bool ControlMouse::Hits(const TMyyControl& control, int32_t x, int32_t y) {
    const PixelRect r = WholeOf(control);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return control.selected && ResizeHandles::HandleAt(r, x, y) != 0;
}

bool ControlMouse::Press(MouseButton b, int32_t x, int32_t y) {
    active_ = false;
    drag_ = {};
    if (b != MouseButton::Left || !HandleAt(control_, x, y)) return false;
    active_ = drag_.Begin(WholeOf(control_), x, y);
    return active_;
}

void ControlMouse::Move(int32_t x, int32_t y, uint8_t modifiers) {
    if (active_) drag_.Move(x, y, (modifiers & kShift) != 0);
}

bool ControlMouse::Release() {
    if (!active_) return false;
    active_ = false;
    if (!drag_.Changed()) return false;
    control_.Resize(drag_.Width(), drag_.Height());
    return true;
}

}  // namespace ovik
