#include "playfield/area_capture.h"

namespace nuv {

void CaptureArea() {}

}  // namespace nuv
