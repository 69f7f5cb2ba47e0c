/*
 * Turns a slot number from 1 to 5 into its button; other numbers give nullptr, as absent buttons
 * do.
 */
#include "presentation/UIFrameController.h"

namespace hh {

Button* UIFrameController::ButtonAt(int slot) const {
  switch (slot) {
    case 1:
      return Button1;
    case 2:
      return Button2;
    case 3:
      return Button3;
    case 4:
      return Button4;
    case 5:
      return Button5;
    default:
      return nullptr;
  }
}

}  // namespace hh
